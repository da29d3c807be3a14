/*
 * Times two pieces of the configuration editor, each beside a plainer baseline on the same data.
 * For the table, a document is mounted through a presenter, a model is pointed at it by root and
 * path, and every iteration changes one cell and announces it; the baseline only copies such a
 * table message. For expressions, one generated text of 1,000 lines feeds both the highlighter and
 * a single keyword search. Documents, models and texts are built before the timed loops, so the
 * figures leave out setup.
 */
#include "BenchApplication.h"
#include "constants.pb.h"
#include "messages.pb.h"
#include "presenter/config/ConfigRoot.h"
#include "presenter/config/ConfigTableModel.h"
#include "presenter/config/ConfigurationPresenter.h"
#include "view/highlighter/ExprHighlighter.h"

#include <QRegularExpression>
#include <QStringList>
#include <QTextDocument>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int kSide = 32;
const QString kTablePath = QStringLiteral("tableChannels[0].table");

// Cell values run on row by row, i * 32 + c, so row 17, column 9 starts at 553 and the last cell
// holds 1023. Column headers go from 0 to 3100, row headers from 0 to 310.
std::shared_ptr<api::TableChannels> tableDocument()
{
    auto doc = std::make_shared<api::TableChannels>();
    api::Table* table = doc->add_tablechannels()->mutable_table();
    table->set_columncount(kSide);
    table->set_rowcount(kSide);
    for (int i = 0; i < kSide; ++i) {
        table->add_columnheaders(i * 100);
        table->add_rowheaders(i * 10);
        api::TableRow* row = table->add_rows();
        for (int c = 0; c < kSide; ++c)
            row->add_columns(i * kSide + c);
    }
    return doc;
}

// The model's whole reaction to one cell edit of a 32 x 32 table: the
// document changes, the root announces the cell's path, the model diffs its
// copy, refreshes it and announces every cell.
void BM_TableModelCellEdit(benchmark::State& state)
{
    bench::ensureApplication();
    ConfigurationPresenter presenter(nullptr, QStringLiteral("api"), api::EnumReflectionAnchor_descriptor());
    presenter.setBinaryConfiguration(tableDocument());
    ConfigRoot* root = presenter.root();
    // Edits have to reach the message mounted at the root, so the pointer is taken from there
    // after the configuration is set.
    auto* doc = dynamic_cast<api::TableChannels*>(root->mountedMessage());
    ConfigTableModel model;
    model.set_root(root);
    model.set_path(kTablePath);
    api::TableRow* row = doc->mutable_tablechannels(0)->mutable_table()->mutable_rows(17);
    // The indices here must stay the same as those of the row pointer and of set_columns, or the
    // announced cell is not the changed one.
    const QString cell = kTablePath + QStringLiteral(".rows[17].columns[9]");
    double value = 0;
    for (auto _ : state) {
        // Alternates 1, 0, 1 and so on, so every iteration brings a real change; writing an equal
        // value would leave the model's diff nothing to find.
        value = value == 0 ? 1 : 0;
        row->set_columns(9, value);
        // Protobuf setters notify nobody, so the change is announced by hand, after the write.
        emit root->dataChanged(cell);
    }
    benchmark::DoNotOptimize(model.data(model.index(17, 9), Qt::DisplayRole));
}
BENCHMARK(BM_TableModelCellEdit)->Unit(benchmark::kMicrosecond);

// Baseline: one copy of the same table message.
void BM_TableMessageCopy(benchmark::State& state)
{
    const std::shared_ptr<api::TableChannels> doc = tableDocument();
    const api::Table& table = doc->tablechannels(0).table();
    api::Table copy;
    for (auto _ : state) {
        copy.CopyFrom(table);
        benchmark::DoNotOptimize(copy.rows(31).columns(31));
    }
}
BENCHMARK(BM_TableMessageCopy)->Unit(benchmark::kMicrosecond);

QString expressionLines()
{
    const QStringList shapes{
        QStringLiteral("let a = math.Sqrt(rpm * 2.5e-3) + filter.MovingAverage(speed, 10) // smoothed"),
        QStringLiteral("if (throttle > 0.75 and not brake) { calc.Clamp(boost, 0, 2) } else { previousResult }"),
        QStringLiteral("/* ramp */ math.Min(oilTemp, 120) * timeDelta - [1, 2, 3][idx] ^ 2"),
        QStringLiteral("label == \"lap\" or name startsWith 'pit' ? math.Abs(dx) : filter2.Median(g, 5)"),
    };
    QStringList lines;
    lines.reserve(1000);
    // With four shapes, i % 4 repeats each one 250 times.
    for (int i = 0; i < 1000; ++i)
        lines.append(shapes[i % shapes.size()]);
    return lines.join(QLatin1Char('\n'));
}

// Highlighting 1,000 lines of expressions with the user's variable names.
void BM_ExprHighlight1000Lines(benchmark::State& state)
{
    bench::ensureApplication();
    QTextDocument document;
    document.setPlainText(expressionLines());
    auto* highlighter = new ExprHighlighter(&document);
    highlighter->setVariables({"rpm", "speed", "throttle", "brake", "boost", "oilTemp", "idx", "dx", "g"},
                              QColor("#E5C07B"));
    for (auto _ : state)
        highlighter->rehighlight();
}
BENCHMARK(BM_ExprHighlight1000Lines)->Unit(benchmark::kMillisecond);

// Baseline: one plain regular-expression pass (the keyword rule) over the
// same lines.
void BM_ExprRegexPass1000Lines(benchmark::State& state)
{
    const QStringList lines = expressionLines().split(QLatin1Char('\n'));
    // The \b on both sides keeps "in" from matching inside "Min". The four shapes give 1, 4, 0 and
    // 2 matches, so one pass counts 7 * 250 = 1750.
    const QRegularExpression keywords(
        QStringLiteral("\\b(let|if|else|true|false|nil|and|or|not|in|contains|startsWith|endsWith|matches)\\b"));
    for (auto _ : state) {
        qsizetype matches = 0;
        for (const QString& line : lines) {
            QRegularExpressionMatchIterator it = keywords.globalMatch(line);
            while (it.hasNext()) {
                it.next();
                ++matches;
            }
        }
        benchmark::DoNotOptimize(matches);
    }
}
BENCHMARK(BM_ExprRegexPass1000Lines)->Unit(benchmark::kMillisecond);

} // namespace
