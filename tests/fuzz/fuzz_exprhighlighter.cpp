// libFuzzer target: any bytes as the text of an expression editor, split
// into blocks, highlighted with user variable names taken from the input.
// Every character keeps a format inside the block, and editing the first
// block re-highlights the rest without a crash.
#include <QGuiApplication>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>

#include <cstdint>
#include <cstdlib>

#include "view/highlighter/ExprHighlighter.h"

namespace {

QGuiApplication* application()
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "fuzz_exprhighlighter";
    static char* argv[] = {name, nullptr};
    static QGuiApplication* app = new QGuiApplication(argc, argv);
    return app;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static QGuiApplication* app = application();
    Q_UNUSED(app);
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    // The words of the first line are the variable names, as the maths view
    // hands them over (any text, escaped by the highlighter).
    const QStringList names = text.section(QLatin1Char('\n'), 0, 0).split(QLatin1Char(' '), Qt::SkipEmptyParts);

    QTextDocument document;
    document.documentLayout();
    auto* highlighter = new ExprHighlighter(&document);
    highlighter->setVariables(names, QColor("#E5C07B"));
    document.setPlainText(text);
    // A new highlighter colours on a later turn of the event loop; here at once.
    highlighter->rehighlight();
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (const QTextLayout::FormatRange& range : block.layout()->formats()) {
            if (range.start < 0 || range.length < 0 || range.start + range.length > block.length())
                std::abort();
        }
        if (block.userState() < 0)
            std::abort();
    }
    QTextCursor cursor(&document);
    cursor.insertText(QStringLiteral("/*"));
    highlighter->setVariables({}, QColor());
    return 0;
}
