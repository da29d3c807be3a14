/*
 * Checks the colours the expression highlighter puts on a text, on its own and through the wrapper
 * that QML uses. The formats of a document are turned into a string with one letter per character,
 * so an expected colouring can be written next to its source text. The tests wait for the first
 * colouring of a new highlighter where it comes late, then compare straight after each edit or
 * setter. The wrapper tests also follow the highlighter's lifetime as documents are set, cleared
 * and destroyed.
 */
#include "view/highlighter/ExprHighlighter.h"
#include "view/highlighter/HighlighterWrapper.h"

#include "TestEnvironment.h"

#include <QApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QtQml/qqml.h>
#include <QQuickTextDocument>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <QtTest>

#include <memory>

namespace {

// Passed in by the tests, and also the colour a new HighlighterWrapper is expected to start with.
const QColor kVariable("#E5C07B");

// One letter per character for the colour the highlighter gave it, read from
// the document's layout: k keyword, b built-in value, f function, n number,
// s string, o operator, c comment, v variable, 0 to 5 bracket depth, _ none.
QChar code(const QTextCharFormat& format)
{
    // A format without a foreground brush counts as uncoloured, even if it sets a weight or slant.
    if (format.foreground().style() == Qt::NoBrush)
        return QLatin1Char('_');
    static const QHash<QRgb, QChar> codes{
        {QColor("#BB9AF7").rgb(), 'k'}, {QColor("#4EC9B0").rgb(), 'b'}, {QColor("#7AA2F7").rgb(), 'f'},
        {QColor("#FF9E64").rgb(), 'n'}, {QColor("#9ECE6A").rgb(), 's'}, {QColor("#56B6C2").rgb(), 'o'},
        {QColor("#565F89").rgb(), 'c'}, {kVariable.rgb(), 'v'},         {QColor("#FF79C6").rgb(), '0'},
        {QColor("#BD93F9").rgb(), '1'}, {QColor("#8BE9FD").rgb(), '2'}, {QColor("#FFB86C").rgb(), '3'},
        {QColor("#50FA7B").rgb(), '4'}, {QColor("#FF5555").rgb(), '5'},
    };
    // A colour outside the table becomes a question mark, which no expected string contains, so it
    // fails the comparison visibly.
    return codes.value(format.foreground().color().rgb(), QLatin1Char('?'));
}

QString blockCodes(const QTextBlock& block)
{
    // A block's length includes its separator, so an empty line has length 1 and gives an empty
    // string.
    QString out(block.length() - 1, QLatin1Char('_'));
    // A QSyntaxHighlighter stores its formats in the block's layout, not in the document's own
    // character formats, so a QTextCursor would not see them.
    for (const QTextLayout::FormatRange& range : block.layout()->formats()) {
        for (int i = range.start; i < range.start + range.length && i < out.size(); ++i)
            out[i] = code(range.format);
    }
    return out;
}

QString documentCodes(const QTextDocument& document)
{
    // Blocks are joined by line breaks, so the result lines up with the plain text character by
    // character.
    QStringList blocks;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        blocks.append(blockCodes(block));
    return blocks.join(QLatin1Char('\n'));
}

// The format of character `at` of block `number`.
QTextCharFormat formatAt(const QTextDocument& document, int number, int at)
{
    const QTextBlock block = document.findBlockByNumber(number);
    for (const QTextLayout::FormatRange& range : block.layout()->formats()) {
        if (at >= range.start && at < range.start + range.length)
            return range.format;
    }
    // No range covers the character: an empty format, for which hasProperty() is false.
    return {};
}

// Null if the object has no such property or it holds another type; callers check the result or
// use an item known to be a TextEdit.
QTextDocument* documentOf(QObject* textEdit)
{
    auto* quickDocument = textEdit->property("textDocument").value<QQuickTextDocument*>();
    return quickDocument ? quickDocument->textDocument() : nullptr;
}

} // namespace

// A new highlighter colours its document on a later turn of the event loop
// (every block it coloured has a state); edits after that are coloured as
// they happen.
#define SETTLE(document) QTRY_VERIFY((document).lastBlock().userState() >= 0)

class TestExprHighlighter : public QObject
{
    Q_OBJECT

private slots:
    // The maths view's element; the start-up registers none.
    void initTestCase() { qmlRegisterType<HighlighterWrapper>("Korvan", 1, 0, "ExprHighlighter"); }
    // Qt drops these patterns at the end of each test function, so they are set again before every
    // one. From here on any warning fails the test.
    void init() { QTest::failOnWarning(QRegularExpression(QStringLiteral(".*"))); }

    void colours_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("variables");
        QTest::addColumn<QString>("codes");
        const QStringList none;
        // Five characters, five letters: x and the blanks stay plain, the plus is an operator and
        // the 1 a number.
        QTest::newRow("plain first block") << "x + 1" << none << "__o_n";
        // The namespace and its point belong to the function: nine letters f for math.Sqrt, then
        // the bracket pair at depth 0.
        QTest::newRow("function call") << "math.Sqrt(x)" << none << "fffffffff0_0";
        QTest::newRow("function call, x a variable") << "math.Sqrt(x)" << QStringList{"x"} << "fffffffff0v0";
        QTest::newRow("another namespace") << "filter3.IntegrateClamped" << none << QString(24, 'f');
        QTest::newRow("namespaces are case-sensitive") << "Math.Sin" << none << "________";
        QTest::newRow("keywords") << "if x and true" << none << "kk___kkk_kkkk";
        // Keywords match whole words only.
        QTest::newRow("keyword inside a word") << "iffy" << none << "____";
        QTest::newRow("built-in value") << "timeDelta*2" << none << "bbbbbbbbbon";
        QTest::newRow("exponent") << "1e5" << none << "nnn";
        // The sign keeps the operator colour inside the number, as operators are coloured over it.
        QTest::newRow("signed exponent") << "2.25E-3" << none << "nnnnnon";
        // A number starts at a digit, so the point before it stays plain.
        QTest::newRow("leading point") << ".5" << none << "_n";
        QTest::newRow("digit in a name") << "x1" << none << "__";
        // The escaped quote does not end the first string, which is seven characters long. All
        // three kinds of quote are covered.
        QTest::newRow("strings") << R"('it\'s' "q" `t`)" << none << "sssssss_sss_sss";
        // Operators are coloured over strings too.
        QTest::newRow("operator inside a string") << "'a+b'" << none << "ssoss";
        QTest::newRow("operator runs") << "a<=b||!c" << none << "_oo_ooo_";
        // A bracket in a line comment keeps its depth colour although the text around it is
        // comment.
        QTest::newRow("line comment keeps bracket depth") << "a // b (c\nd)" << none << "__ccccc0c\n_0";
        // The depth goes from block to block: after the first line one bracket is still open, and
        // the closing one on the second line gets its colour, 0.
        QTest::newRow("open bracket carried") << "((a)\n)" << none << "01_1\n0";
        // The colour is the depth modulo six, so the seventh bracket is back at 0.
        QTest::newRow("six colours, then again") << "(((((((" << none << "0123450";
        // One counter serves round, square and curly brackets, and a closing bracket gets the
        // depth of the one it closes.
        QTest::newRow("kinds counted together") << "([{}])" << none << "012210";
        // The depth stops at zero: after two unmatched closings the opening bracket is still 0,
        // not a negative depth.
        QTest::newRow("closing below zero") << "))(" << none << "000";
        QTest::newRow("bracket inside a string") << "'(a'" << none << "s0ss";
        // Variables are applied over keywords.
        QTest::newRow("variable over keyword") << "if" << QStringList{"if"} << "vv";
        // The point in a.b is matched as a point. Taken as a pattern it would match axb too.
        QTest::newRow("variable names are literal") << "a.b axb" << QStringList{"a.b"} << "vvv____";
        // Each name is a whole word: rpm is not found inside drpm or rpms.
        QTest::newRow("variable and derivative") << "rpm drpm rpms" << QStringList{"rpm", "drpm"} << "vvv_vvvv_____";
        // The open comment is carried through the middle block, where the bracket takes the
        // comment colour, unlike in a line comment.
        QTest::newRow("block comment over three blocks") << "a /* b\nc ( d\ne */ f" << none << "__cccc\nccccc\ncccc__";
        // A comment stops at the first end mark; otherwise b would be coloured as well.
        QTest::newRow("two block comments in a line") << "/* a */ b /* c */" << none << "ccccccc___ccccccc";
        QTest::newRow("comment end without a start") << "a */ b" << none << "__oo__";
        // The bracket inside the comment is coloured as comment but still counted. It takes depth
        // 1, so the last bracket closes that one and shows 1, not 0.
        QTest::newRow("block comment over brackets") << "(/* ( */)" << none << "0ccccccc1";
    }

    void colours()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, variables);
        QTextDocument document;
        document.documentLayout(); // as in an editor: a later layout would drop the colours
        // Owned by the document it is given as parent, so nothing deletes it here.
        auto* highlighter = new ExprHighlighter(&document);
        // Rows without variables leave setVariables() uncalled and so cover the highlighter as
        // constructed.
        if (!variables.isEmpty())
            highlighter->setVariables(variables, kVariable);
        document.setPlainText(text);
        SETTLE(document);
        QTEST(documentCodes(document), "codes");
    }

    void weights()
    {
        QTextDocument document;
        document.documentLayout(); // as in an editor: a later layout would drop the colours
        auto* highlighter = new ExprHighlighter(&document);
        highlighter->setVariables({"x"}, kVariable);
        // Positions used below: if at 0, math.Abs from 3 to 10, the bracket at 11, x at 12, the
        // number at 15 and the comment from 17.
        document.setPlainText(QStringLiteral("if math.Abs(x) 2 // c"));
        SETTLE(document);
        QCOMPARE(formatAt(document, 0, 0).fontWeight(), int(QFont::Bold)); // keyword
        QCOMPARE(formatAt(document, 0, 3).fontWeight(), int(QFont::Bold)); // function
        QCOMPARE(formatAt(document, 0, 12).fontWeight(), int(QFont::Bold)); // variable
        QVERIFY(!formatAt(document, 0, 15).hasProperty(QTextFormat::FontWeight)); // number
        QVERIFY(formatAt(document, 0, 18).fontItalic()); // comment
        QVERIFY(!formatAt(document, 0, 11).hasProperty(QTextFormat::FontWeight)); // bracket: colour only
    }

    // Typing or removing a comment start re-colours the blocks after it.
    void editsCarryToLaterBlocks()
    {
        QTextDocument document;
        document.documentLayout(); // as in an editor: a later layout would drop the colours
        auto* highlighter = new ExprHighlighter(&document);
        document.setPlainText(QStringLiteral("a\n(b\nc)"));
        SETTLE(document);
        QCOMPARE(documentCodes(document), QStringLiteral("_\n0_\n_0"));
        QTextCursor cursor(&document);
        // The cursor stands at the start of the text, so all three blocks fall inside the comment.
        // There is no waiting here: the highlighter reacts to the edit itself and goes on to the
        // next block as long as the state at a block's end changes.
        cursor.insertText(QStringLiteral("/*"));
        QCOMPARE(documentCodes(document), QStringLiteral("ccc\ncc\ncc"));
        cursor.movePosition(QTextCursor::Start);
        cursor.movePosition(QTextCursor::Right, QTextCursor::KeepAnchor, 2);
        // Removes just the two characters typed before, so the first colouring has to come back,
        // bracket depths included.
        cursor.removeSelectedText();
        QCOMPARE(documentCodes(document), QStringLiteral("_\n0_\n_0"));

        // New variables colour the existing text at once, without an edit; an empty list takes the
        // colour away again.
        highlighter->setVariables({"b"}, kVariable);
        QCOMPARE(documentCodes(document), QStringLiteral("_\n0v\n_0"));
        highlighter->setVariables({}, kVariable);
        QCOMPARE(documentCodes(document), QStringLiteral("_\n0_\n_0"));
    }

    void completionWords()
    {
        const QStringList words = ExprHighlighter::builtinWords();
        // The order is part of the contract: 14 keywords at 0 to 13, two built-in values at 14 and
        // 15, then the functions by namespace. The second namespace begins 29 words after the
        // first, at 45.
        QCOMPARE(words.size(), 161);
        QCOMPARE(words.first(), QStringLiteral("let"));
        QCOMPARE(words.at(13), QStringLiteral("matches"));
        QCOMPARE(words.at(14), QStringLiteral("timeDelta"));
        QCOMPARE(words.at(15), QStringLiteral("previousResult"));
        QCOMPARE(words.at(16), QStringLiteral("math.Sin"));
        QCOMPARE(words.at(16 + 29), QStringLiteral("filter.Sin"));
        QCOMPARE(words.last(), QStringLiteral("calc.IntegrateClamped"));
        // A set drops duplicates, so an equal size shows that no word occurs twice.
        QCOMPARE(QSet<QString>(words.cbegin(), words.cend()).size(), 161);
        HighlighterWrapper wrapper;
        QCOMPARE(wrapper.completionWords(), words);
    }

    // The wrapper puts one highlighter on the current document and never
    // touches one whose document went with its text item.
    void wrapperFollowsTheDocument()
    {
        QQmlEngine engine;
        QQmlComponent component(&engine);
        component.setData("import QtQuick\nTextEdit { text: 'if x' }", QUrl());
        std::unique_ptr<QObject> edit(component.create());
        QVERIFY2(edit, qPrintable(component.errorString()));
        auto* quickDocument = edit->property("textDocument").value<QQuickTextDocument*>();
        QTextDocument* document = documentOf(edit.get());
        QVERIFY(document);

        HighlighterWrapper wrapper;
        QCOMPARE(wrapper.variableColor(), kVariable);
        // The setters return whether the value changed. Names can be set before there is a
        // document; they are kept for the highlighter to come.
        QVERIFY(wrapper.set_variableNames({"x"}));
        QVERIFY(!wrapper.set_variableNames({"x"}));
        QVERIFY(!wrapper.highlighter());
        QSignalSpy documentChanged(&wrapper, &HighlighterWrapper::textDocumentChanged);
        wrapper.set_textDocument(quickDocument);
        QCOMPARE(documentChanged.count(), 1);
        // A QPointer turns null when the highlighter is deleted, which is how the test sees that
        // below.
        QPointer<ExprHighlighter> first = wrapper.highlighter();
        QVERIFY(first);
        QCOMPARE(first->document(), document);
        // Compared without SETTLE: the wrapper has coloured the document by the time the setter
        // returns, with the names stored earlier.
        QCOMPARE(documentCodes(*document), QStringLiteral("kk_v"));

        // Setting the same document again is no change: no signal, and the highlighter stays the
        // same object.
        wrapper.set_textDocument(quickDocument);
        QCOMPARE(documentChanged.count(), 1);
        QCOMPARE(wrapper.highlighter(), first.data());

        wrapper.set_textDocument(nullptr);
        QCOMPARE(documentChanged.count(), 2);
        // The old highlighter is deleted at once, not on a later turn of the event loop.
        QVERIFY(!first);
        QVERIFY(!wrapper.highlighter());
        wrapper.set_variableNames({"if"}); // stored only

        wrapper.set_textDocument(quickDocument);
        QVERIFY(wrapper.highlighter());
        // The names stored while there was no document apply now: if is a variable over the
        // keyword, and x is plain again.
        QCOMPARE(documentCodes(*document), QStringLiteral("vv__"));
        // This is the keyword colour of the table in code(), so the variable now reads as kk. The
        // letters tell colours apart, not kinds.
        QVERIFY(wrapper.set_variableColor(QColor("#BB9AF7")));
        QCOMPARE(documentCodes(*document), QStringLiteral("kk__"));

        // The text item takes its document and the highlighter with it.
        edit.reset();
        QVERIFY(!wrapper.highlighter());
        QVERIFY(!wrapper.textDocument());
        // With the document gone the setters still store and report a change, and must not reach
        // for the deleted highlighter.
        QVERIFY(wrapper.set_variableNames({"x", "y"}));
        QVERIFY(wrapper.set_variableColor(kVariable));
        wrapper.set_textDocument(nullptr); // already gone: nothing changes
        // Three signals in all: document set, cleared, set again. Neither the death of the
        // document nor the null set after it adds one.
        QCOMPARE(documentChanged.count(), 3);
    }

    // The element the maths view declares.
    void qmlElement()
    {
        QQmlEngine engine;
        QQmlComponent component(&engine);
        // The aliases on the text item let the test read and set the highlighter's properties
        // without having to find the inner element.
        component.setData("import QtQuick\nimport Korvan 1.0\n"
                          "TextEdit { id: edit; text: 'math.Sin(v)'\n"
                          "  property alias words: highlighter.completionWords\n"
                          "  property alias names: highlighter.variableNames\n"
                          "  ExprHighlighter { id: highlighter; textDocument: edit.textDocument;"
                          " variableNames: ['v'] } }",
                          QUrl());
        std::unique_ptr<QObject> edit(component.create());
        QVERIFY2(edit, qPrintable(component.errorString()));
        QCOMPARE(edit->property("words").toStringList().size(), 161);
        QTextDocument* document = documentOf(edit.get());
        SETTLE(*document);
        QCOMPARE(documentCodes(*document), QStringLiteral("ffffffff0v0"));
        // Goes through the alias to the wrapper, which recolours at once: v loses its colour and
        // the brackets keep theirs.
        edit->setProperty("names", QStringList());
        QCOMPARE(documentCodes(*document), QStringLiteral("ffffffff0_0"));
    }
};

VIRELOOP_TEST_MAIN(TestExprHighlighter)
#include "tst_exprhighlighter.moc"
