/*
 * Colours expression text one block at a time. The constructor builds an ordered list of pattern
 * rules; highlightBlock applies them, then the variable names, the brackets and the block
 * comments. Each setFormat replaces the format set before it, so this order decides which colour
 * wins. Bracket depth and an open comment travel to the next block in the block state. The word
 * lists feed both the rules and the completion words, so a new entry reaches both.
 */
#include "ExprHighlighter.h"

#include <algorithm>

namespace {

const QStringList kKeywords{"let", "if",  "else", "true",     "false",      "nil",      "and",
                            "or",  "not", "in",   "contains", "startsWith", "endsWith", "matches"};
const QStringList kBuiltinValues{"timeDelta", "previousResult"};
const QStringList kNamespaces{"math", "filter", "filter2", "filter3", "calc"};
const QStringList kFunctions{"Sin",
                             "Cos",
                             "Tan",
                             "Asin",
                             "Acos",
                             "Atan",
                             "Hypot",
                             "Exp",
                             "Abs",
                             "Log",
                             "Log10",
                             "Sqrt",
                             "Min",
                             "Max",
                             "Clamp",
                             "Pow",
                             "Pow10",
                             "Round",
                             "Deg2Rad",
                             "Rad2Deg",
                             "Blend",
                             "MovingAverage",
                             "Exponential",
                             "Schmitt",
                             "DelayedSchmitt",
                             "RateOfChange",
                             "Median",
                             "Integrate",
                             "IntegrateClamped"};

QTextCharFormat colored(const char* color, bool bold = false, bool italic = false)
{
    QTextCharFormat format;
    format.setForeground(QColor(QLatin1String(color)));
    if (bold)
        format.setFontWeight(QFont::Bold);
    if (italic)
        format.setFontItalic(true);
    return format;
}

QString alternatives(const QStringList& words)
{
    // Words enter the pattern unescaped, so the lists must stay free of regular-expression
    // characters. The words and, or become (and|or).
    return QLatin1Char('(') + words.join(QLatin1Char('|')) + QLatin1Char(')');
}

// Depth and comment state of a block in one integer: depth above, the
// "ends inside a block comment" flag in bit 0.
constexpr int kMaxDepth = 1 << 28;

} // namespace

ExprHighlighter::ExprHighlighter(QTextDocument* document)
    : QSyntaxHighlighter(document)
    , m_commentStart(QStringLiteral("/\\*"))
    , m_commentEnd(QStringLiteral("\\*/"))
    , m_commentFormat(colored("#565F89", false, true))
    , m_bracketColors{QColor("#FF79C6"), QColor("#BD93F9"), QColor("#8BE9FD"),
                      QColor("#FFB86C"), QColor("#50FA7B"), QColor("#FF5555")}
{
    // Rules run in the order they are added here, so moving one changes which colour wins where
    // two patterns match the same text.
    const auto rule = [this](const QString& pattern, const QTextCharFormat& format) {
        m_rules.append({QRegularExpression(pattern), format});
    };
    rule(QStringLiteral("\\b") + alternatives(kKeywords) + QStringLiteral("\\b"), colored("#BB9AF7", true));
    rule(QStringLiteral("\\b") + alternatives(kBuiltinValues) + QStringLiteral("\\b"), colored("#4EC9B0"));
    // The dot and the closing word boundary force a full match, so the shorter filter or Log
    // listed first does not cut off filter2 or Log10.
    rule(QStringLiteral("\\b") + alternatives(kNamespaces) + QStringLiteral("\\.") + alternatives(kFunctions)
             + QStringLiteral("\\b"),
         colored("#7AA2F7", true));
    // Takes 2.5e-3 as one number. The leading word boundary leaves out digits inside a name, as in
    // Log10 or filter2.
    rule(QStringLiteral("\\b\\d*\\.?\\d+([eE][+-]?\\d+)?\\b"), colored("#FF9E64"));
    // Follows the keyword and number rules, so such words inside quotes take the string colour. A
    // backslash keeps an escaped quote inside the string; between backticks it has no special
    // meaning.
    rule(QStringLiteral("\"(\\\\.|[^\"\\\\])*\"|'(\\\\.|[^'\\\\])*'|`[^`]*`"), colored("#9ECE6A"));
    rule(QStringLiteral("[+\\-*/%^=<>!?:&|]+"), colored("#56B6C2"));
    // Must follow the operator rule, whose pattern also matches the two slashes.
    rule(QStringLiteral("//[^\n]*"), m_commentFormat);
}

QStringList ExprHighlighter::builtinWords()
{
    QStringList words = kKeywords + kBuiltinValues;
    // Pairs each namespace with each function: 5 times 29 gives 145 words, after the 14 keywords
    // and 2 built-in values.
    for (const QString& space : kNamespaces) {
        for (const QString& function : kFunctions)
            words.append(space + QLatin1Char('.') + function);
    }
    return words;
}

void ExprHighlighter::setVariables(const QStringList& names, const QColor& color)
{
    m_variableRuleActive = false;
    // An empty list must not reach the pattern: the empty group would match at each word boundary.
    // The rule stays switched off instead.
    if (!names.isEmpty()) {
        QStringList escaped;
        escaped.reserve(names.size());
        for (const QString& name : names)
            escaped.append(QRegularExpression::escape(name));
        // The boundaries keep a name from matching inside a longer one: with speed and speed2 in
        // the list, the text speed2 is matched whole.
        m_variableRule.pattern.setPattern(QStringLiteral("\\b(") + escaped.join(QLatin1Char('|'))
                                          + QStringLiteral(")\\b"));
        QTextCharFormat format;
        format.setForeground(color);
        format.setFontWeight(QFont::Bold);
        m_variableRule.format = format;
        m_variableRuleActive = true;
    }
    // The text has not changed, so the document must be told to run highlightBlock again with the
    // new rule, or without it.
    rehighlight();
}

void ExprHighlighter::applyRule(const HighlightingRule& rule, const QString& text)
{
    QRegularExpressionMatchIterator it = rule.pattern.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        // Colours the whole match; the parentheses in the patterns serve only for grouping.
        setFormat(int(match.capturedStart()), int(match.capturedLength()), rule.format);
    }
}

int ExprHighlighter::colorBrackets(const QString& text, int depth)
{
    const auto paint = [this](qsizetype at, int d) {
        QTextCharFormat format;
        // The colours repeat: with six of them, depth 6 takes the first again. The index needs a
        // depth of zero or more.
        format.setForeground(m_bracketColors[d % m_bracketColors.size()]);
        setFormat(int(at), 1, format);
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == QLatin1Char('(') || c == QLatin1Char('[') || c == QLatin1Char('{')) {
            // An opening bracket is painted before the depth rises and a closing one after it
            // falls, so a pair shares its colour: ([]) from depth 0 is painted 0, 1, 1, 0.
            paint(i, depth);
            // The cap leaves room for the flag bit: 1 << 28 becomes 1 << 29 in the block state,
            // which still fits an int and stays positive.
            depth = std::min(depth + 1, kMaxDepth);
        } else if (c == QLatin1Char(')') || c == QLatin1Char(']') || c == QLatin1Char('}')) {
            // A closing bracket without a partner stays at depth 0, which also keeps the colour
            // index from going negative.
            depth = std::max(depth - 1, 0);
            paint(i, depth);
        }
    }
    return depth;
}

bool ExprHighlighter::formatBlockComments(const QString& text, bool startsInComment)
{
    // A block that begins inside a comment has no opening mark to find, so colouring starts at 0.
    // Without a match capturedStart gives -1, which ends the loop.
    qsizetype start = startsInComment ? 0 : m_commentStart.match(text).capturedStart();
    while (start >= 0) {
        const QRegularExpressionMatch end = m_commentEnd.match(text, start);
        if (!end.hasMatch()) {
            setFormat(int(start), int(text.size() - start), m_commentFormat);
            // The comment is still open at the end of the block, so the next one has to start
            // inside it.
            return true;
        }
        const qsizetype length = end.capturedEnd() - start;
        setFormat(int(start), int(length), m_commentFormat);
        start = m_commentStart.match(text, start + length).capturedStart();
    }
    return false;
}

void ExprHighlighter::highlightBlock(const QString& text)
{
    // A block without a previous state (the first one) starts at depth 0,
    // outside any comment.
    const int previous = previousBlockState();
    const int depth = previous >= 0 ? previous >> 1 : 0;
    const bool inComment = previous >= 0 && (previous & 1);

    for (const HighlightingRule& rule : std::as_const(m_rules))
        applyRule(rule, text);
    if (m_variableRuleActive)
        applyRule(m_variableRule, text);
    const int endDepth = colorBrackets(text, depth);
    const bool endsInComment = formatBlockComments(text, inComment);
    // Depth 2 inside a comment is stored as 5, which the next block reads back as 5 >> 1 = 2 and 5
    // & 1 = 1. A changed state makes Qt highlight the next block too, so an edit carries on
    // downwards.
    setCurrentBlockState((endDepth << 1) | (endsInComment ? 1 : 0));
}
