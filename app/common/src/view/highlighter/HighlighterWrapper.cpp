/*
 * Keeps an ExprHighlighter on the current text document: set_textDocument replaces it when the
 * document changes, and updateVariableHighlighting passes on new names or a new colour.
 */
#include "HighlighterWrapper.h"

HighlighterWrapper::HighlighterWrapper(QObject* parent) : QObject(parent)
{
    set_completionWords(ExprHighlighter::builtinWords());
    connect(this, &HighlighterWrapper::variableNamesChanged, this, &HighlighterWrapper::updateVariableHighlighting);
    connect(this, &HighlighterWrapper::variableColorChanged, this, &HighlighterWrapper::updateVariableHighlighting);
}

HighlighterWrapper::~HighlighterWrapper() = default;

void HighlighterWrapper::set_textDocument(QQuickTextDocument* document)
{
    if (document == m_textDocument)
        return;
    m_textDocument = document;
    // Deleting the object also clears the guarded pointer, so without a new document
    // updateVariableHighlighting does nothing.
    delete m_highlighter.data();
    if (document && document->textDocument()) {
        m_highlighter = new ExprHighlighter(document->textDocument());
        // The new highlighter knows no variables yet, and no change signal will follow for values
        // set earlier.
        updateVariableHighlighting();
        m_highlighter->rehighlight();
    }
    emit textDocumentChanged();
}

void HighlighterWrapper::updateVariableHighlighting()
{
    if (m_highlighter)
        m_highlighter->setVariables(m_variableNames, m_variableColor);
}
