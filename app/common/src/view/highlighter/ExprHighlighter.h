#pragma once

#include <QColor>
#include <QList>
#include <QRegularExpression>
#include <QStringList>
#include <QSyntaxHighlighter>
#include <QTextCharFormat>

struct HighlightingRule
{
    QRegularExpression pattern;
    QTextCharFormat format;
};

// \brief Syntax colouring of maths-channel expressions: keywords, built-in
// values, namespaced functions, numbers, strings, operators and comments,
// brackets by nesting depth, and the user's variable names in a colour of
// the caller's choice. Block comments and bracket depth carry from block
// to block.
class ExprHighlighter : public QSyntaxHighlighter
{
    Q_OBJECT

public:
    // The document becomes the highlighter's parent.
    explicit ExprHighlighter(QTextDocument* document);

    // Shows `names` (matched literally, as whole words) in `color`, over every
    // other rule; an empty list removes the variable colouring.
    void setVariables(const QStringList& names, const QColor& color);

    // The words completion offers: keywords, built-in values and every
    // namespaced function.
    [[nodiscard]] static QStringList builtinWords();

protected:
    void highlightBlock(const QString& text) override;

private:
    void applyRule(const HighlightingRule& rule, const QString& text);
    [[nodiscard]] int colorBrackets(const QString& text, int depth);
    [[nodiscard]] bool formatBlockComments(const QString& text, bool startsInComment);

    QList<HighlightingRule> m_rules;
    HighlightingRule m_variableRule;
    bool m_variableRuleActive = false;
    QRegularExpression m_commentStart;
    QRegularExpression m_commentEnd;
    QTextCharFormat m_commentFormat;
    QList<QColor> m_bracketColors;
};
