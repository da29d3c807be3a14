#pragma once

#include "core/PropertyMacros.h"
#include "ExprHighlighter.h"

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QQuickTextDocument>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

// \brief The expression editor's highlighter for QML: puts an
// ExprHighlighter on the text document of a QML text item, keeps it told of
// the variable names and their colour, and offers the built-in words for
// completion.
class HighlighterWrapper : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickTextDocument* textDocument READ textDocument WRITE set_textDocument NOTIFY textDocumentChanged)
    KV_PROPERTY(QStringList, variableNames, {})
    KV_PROPERTY(QColor, variableColor, QColor(0xE5, 0xC0, 0x7B))
    KV_READONLY_PROPERTY(QStringList, completionWords, {})

public:
    explicit HighlighterWrapper(QObject* parent = nullptr);
    ~HighlighterWrapper() override;

    [[nodiscard]] QQuickTextDocument* textDocument() const { return m_textDocument; }
    void set_textDocument(QQuickTextDocument* document);

    // The highlighter on the current document, or null.
    [[nodiscard]] ExprHighlighter* highlighter() const { return m_highlighter; }

signals:
    void textDocumentChanged();

private slots:
    void updateVariableHighlighting();

private:
    // Both belong to the text item: guarded, so that neither is used or
    // deleted once the item took them down.
    QPointer<QQuickTextDocument> m_textDocument;
    QPointer<ExprHighlighter> m_highlighter;
};
