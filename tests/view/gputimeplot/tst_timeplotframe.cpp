// The time plot's frame without a GPU: the line strip it lays out, which of
// its pieces a frame uploads again, and the reduction to pixel columns.

#include <QTest>

#include "PlotFixture.h"
#include "TestEnvironment.h"
#include "view/gpuplot/TimePlotFrame.h"

using namespace timeplot;

namespace {

constexpr KorvanId::Raw kA = 101;
constexpr KorvanId::Raw kB = 102;

TimePlotInputs inputs(IdList ids, ColorList colors, int pixelWidth = 0)
{
    TimePlotInputs in;
    in.ids = std::move(ids);
    in.colors = std::move(colors);
    in.valueMin = 0;
    in.valueMax = 100;
    in.gridlineColor = Qt::gray;
    in.autoscaleIndex = -1;
    in.pixelWidth = pixelWidth;
    return in;
}

// The strip as one list built from the presenter's own series.
std::vector<Vertex> referenceStrip(const TimePlotInputs& in, const DataLoggerPresenter& p)
{
    const ValueSpan range = drawableValueRange(in.valueMin, in.valueMax);
    LineList vertical;
    LineList horizontal;
    LineList cursor;
    buildVerticalGrid(vertical, p.timePerDivisionMs(), p.windowTotalTimeMs(), range);
    buildHorizontalGrid(horizontal, p.windowTotalTimeMs(), range);
    buildCursorLine(cursor, p.followNewData(), p.cursorTimeMs(), p.windowEndTimeMs(), range);
    std::vector<PlotSeriesData> series(std::size_t(in.ids.size()));
    std::vector<Trace> traces;
    for (qsizetype i = 0; i < in.ids.size(); ++i) {
        if (in.ids[i] == 0)
            continue;
        p.getTimeSeries(PlotDataSource::INDEX_REALTIME_FIXED_WINDOW, in.ids[i], series[std::size_t(i)]);
        const QList<float>& y = series[std::size_t(i)].y;
        traces.push_back({packColor(i < in.colors.size() ? in.colors[i] : QColor(Qt::white)),
                          {y.constData(), std::size_t(y.size())}});
    }
    std::vector<Vertex> out;
    buildVertices(out, horizontal, vertical, traces, cursor, packColor(in.gridlineColor));
    return out;
}

bool sameStrip(const std::vector<Vertex>& a, const std::vector<Vertex>& b)
{
    return a.size() == b.size() && std::equal(a.cbegin(), a.cend(), b.cbegin(), [](const Vertex& l, const Vertex& r) {
               return l.x == r.x && l.y == r.y && l.color == r.color;
           });
}

int changedCount(const TimePlotFrame& frame)
{
    int n = 0;
    for (const TimePlotFrame::Piece& piece : frame.pieces())
        n += piece.changed ? 1 : 0;
    return n;
}

} // namespace

class TstTimePlotFrame : public QObject
{
    Q_OBJECT

private slots:
    // Unreduced, the pieces make exactly the strip of grid, traces in slot
    // order (an empty slot skipped, a slot without colour white) and cursor.
    void stripOfThePieces_data()
    {
        QTest::addColumn<bool>("paused");
        QTest::newRow("following") << false;
        QTest::newRow("paused, with cursor") << true;
    }
    void stripOfThePieces()
    {
        QFETCH(bool, paused);
        PlotFixture data;
        data.log(0, 10000, 10,
                 {{kA, [](qint64 t) { return double(t % 977) / 10.0; }}, {kB, PlotFixture::constant(40)}});
        if (paused) {
            data.presenter.setCursorFromTimeValue(PlotDataSource::INDEX_REALTIME_FIXED_WINDOW, 6000);
            data.presenter.setWindow(2000, 9000);
        }
        const TimePlotInputs in = inputs({kA, 0, kB, 999}, {Qt::red, Qt::blue, Qt::green});
        TimePlotFrame frame;
        frame.synchronize(in, &data.presenter);
        const std::vector<Vertex> strip = frame.strip();
        QCOMPARE(qsizetype(strip.size()), frame.vertexCount());
        QVERIFY(sameStrip(strip, referenceStrip(in, data.presenter)));
        QCOMPARE(strip.back().color, paused ? kCursorColor : kTransparent);
        for (const TimePlotFrame::Piece& piece : frame.pieces())
            QVERIFY(piece.changed);
    }

    // What a frame uploads again: nothing when nothing changed, the cursor
    // when only it moved, the traces after new data, a window or width
    // change, a trace whose colour changed.
    void uploadsWhatChanged()
    {
        PlotFixture data;
        data.log(0, 10000, 10, {{kA, PlotFixture::constant(20)}, {kB, PlotFixture::constant(40)}});
        TimePlotInputs in = inputs({kA, kB}, {Qt::red, Qt::green}, 400);
        TimePlotFrame frame;
        frame.synchronize(in, &data.presenter);
        QCOMPARE(frame.pieces().size(), std::size_t(3)); // grid, A, B; following: no cursor
        frame.markUploaded();
        frame.synchronize(in, &data.presenter);
        QCOMPARE(changedCount(frame), 0);

        data.presenter.setCursorFromTimeValue(PlotDataSource::INDEX_REALTIME_FIXED_WINDOW, 6000);
        data.presenter.setWindow(0, 10000);
        frame.synchronize(in, &data.presenter);
        frame.markUploaded();
        data.presenter.setCursorFromTimeValue(PlotDataSource::INDEX_REALTIME_FIXED_WINDOW, 7000);
        frame.synchronize(in, &data.presenter);
        QCOMPARE(changedCount(frame), 1);
        QVERIFY(frame.pieces().back().changed);
        QCOMPARE(frame.pieces().back().vertices.back().x, -3000.0f);
        frame.markUploaded();

        in.colors = {Qt::red, Qt::yellow};
        frame.synchronize(in, &data.presenter);
        QCOMPARE(changedCount(frame), 1);
        QVERIFY(frame.pieces()[2].changed);
        QCOMPARE(frame.pieces()[2].vertices[1].color, packColor(Qt::yellow));
        frame.markUploaded();

        in.pixelWidth = 300;
        frame.synchronize(in, &data.presenter);
        QCOMPARE(changedCount(frame), 2);
        frame.markUploaded();

        // Slot A emptied: B moves up and goes again, the cursor too.
        in.ids = {0, kB};
        frame.synchronize(in, &data.presenter);
        QCOMPARE(frame.pieces().size(), std::size_t(3));
        QCOMPARE(changedCount(frame), 2);
        frame.markUploaded();

        data.presenter.set_paused(false);
        data.log(10010, 10100, 10, {{kB, PlotFixture::constant(45)}});
        frame.synchronize(in, &data.presenter);
        QVERIFY(frame.pieces()[1].changed);
        QCOMPARE(frame.pieces()[1].vertices[1].y, 45.0f);
    }

    // Without a presenter the pieces stay; an id list that changed then
    // draws the kept traces of the slots that still have an id.
    void withoutPresenterThePiecesStay()
    {
        PlotFixture data;
        data.log(0, 10000, 100, {{kA, PlotFixture::constant(20)}, {kB, PlotFixture::constant(40)}});
        TimePlotInputs in = inputs({kA, kB}, {Qt::red, Qt::green});
        TimePlotFrame frame;
        frame.synchronize(in, &data.presenter);
        const qsizetype bTrace = qsizetype(frame.pieces()[2].vertices.size());
        frame.markUploaded();
        frame.synchronize(in, nullptr);
        QCOMPARE(changedCount(frame), 0);
        in.ids = {0, kB, kA};
        frame.synchronize(in, nullptr);
        QCOMPARE(frame.pieces().size(), std::size_t(2));
        QCOMPARE(qsizetype(frame.pieces()[1].vertices.size()), bTrace);
        QCOMPARE(frame.pieces()[1].vertices[1].color, packColor(Qt::green));
    }

    // A dense series keeps at most four points per pixel column.
    void denseSeriesBoundedByTheWidth()
    {
        PlotFixture data;
        data.log(0, 20000, 1, {{kA, [](qint64 t) { return double((t * 7919) % 101); }}});
        const TimePlotInputs in = inputs({kA}, {Qt::red}, 200);
        TimePlotFrame frame;
        frame.synchronize(in, &data.presenter);
        const std::span<const Vertex> trace = frame.pieces()[1].vertices;
        QVERIFY(trace.size() <= std::size_t(4 * (200 + 2) + 2));
        const auto [low, high] = std::minmax_element(trace.begin() + 1, trace.end() - 1,
                                                     [](const Vertex& a, const Vertex& b) { return a.y < b.y; });
        QCOMPARE(low->y, 0.0f);
        QCOMPARE(high->y, 100.0f);
    }
};

VIRELOOP_TEST_MAIN_CORE(TstTimePlotFrame)
#include "tst_timeplotframe.moc"
