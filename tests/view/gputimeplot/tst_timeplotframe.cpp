// The time plot's frame without a GPU: the vertices it draws, what of them a
// frame uploads again, the reduction to pixel columns, and that a window
// following new data, moved on frame by frame, draws what a fresh frame
// draws.

#include <QTest>

#include <cmath>
#include <limits>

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

// What a frame draws, from the presenter's own series, with x relative to
// the window start: grid, the traces in slot order (oldest sample first),
// cursor.
std::vector<Vertex> referenceVertices(const TimePlotInputs& in, const DataLoggerPresenter& p)
{
    const ValueSpan range = drawableValueRange(in.valueMin, in.valueMax);
    LineList vertical;
    LineList horizontal;
    LineList cursor;
    const double total = p.windowTotalTimeMs();
    buildVerticalGrid(vertical, p.timePerDivisionMs(), total, range);
    buildHorizontalGrid(horizontal, total, range);
    buildCursorLine(cursor, p.followNewData(), p.cursorTimeMs(), p.windowEndTimeMs(), range);
    std::vector<Vertex> out;
    buildVertices(out, horizontal, vertical, {}, {}, packColor(in.gridlineColor));
    const float width = float(total);
    for (Vertex& v : out)
        v.x += width;
    for (qsizetype i = 0; i < in.ids.size(); ++i) {
        if (in.ids[i] == 0)
            continue;
        PlotSeriesData series;
        p.getTimeSeries(PlotDataSource::INDEX_REALTIME_FIXED_WINDOW, in.ids[i], series);
        const quint32 color = packColor(i < in.colors.size() ? in.colors[i] : QColor(Qt::white));
        std::vector<Vertex> trace;
        for (qsizetype k = 0; k + 1 < series.y.size(); k += 2)
            trace.push_back({series.y[k] + width, series.y[k + 1], color});
        // Following, the series runs from the newest sample back.
        if (p.followNewData())
            std::reverse(trace.begin(), trace.end());
        out.insert(out.end(), trace.begin(), trace.end());
    }
    for (const LinePoint& point : cursor)
        out.push_back({point.x + width, point.y, kCursorColor});
    return out;
}

// The first place where two vertex lists differ, for the failure message.
QString difference(const std::vector<Vertex>& a, const std::vector<Vertex>& b)
{
    for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i) {
        if (a[i].x != b[i].x || a[i].y != b[i].y || a[i].color != b[i].color)
            return QString("vertex %1: (%2, %3, %4) against (%5, %6, %7)")
                .arg(i)
                .arg(a[i].x)
                .arg(a[i].y)
                .arg(a[i].color, 0, 16)
                .arg(b[i].x)
                .arg(b[i].y)
                .arg(b[i].color, 0, 16);
    }
    return a.size() == b.size() ? QString() : QString("%1 vertices against %2").arg(a.size()).arg(b.size());
}

qsizetype uploadedVertices(TimePlotFrame& frame)
{
    qsizetype n = 0;
    for (const TimePlotFrame::Upload& upload : frame.uploads(false))
        n += qsizetype(upload.vertices.size());
    return n;
}

// How a following window is fed, frame by frame.
enum class Feed {
    EverySample,
    Reduced,
    MissingValues,
    LateFrames,
    ArrivalJitter,
    WindowLengthChanges,
    Cleared,
    OriginMovesOn,
    FullLogger,
};

} // namespace

Q_DECLARE_METATYPE(Feed)

class TstTimePlotFrame : public QObject
{
    Q_OBJECT

private slots:
    // Unreduced, the frame draws exactly the grid, the presenter's series in
    // slot order (an empty slot skipped, a slot without colour white) and
    // the cursor, whether x is relative to the window end (paused) or to the
    // origin of a window that follows new data.
    void drawsTheSeriesOfEachSlot_data()
    {
        QTest::addColumn<bool>("paused");
        QTest::newRow("following") << false;
        QTest::newRow("paused, with cursor") << true;
    }
    void drawsTheSeriesOfEachSlot()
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
        const std::vector<Vertex> drawn = frame.drawnVertices();
        QCOMPARE(qsizetype(drawn.size()), frame.vertexCount());
        const std::vector<Vertex> expected = referenceVertices(in, data.presenter);
        QVERIFY2(difference(drawn, expected).isEmpty(), qPrintable(difference(drawn, expected)));
        QCOMPARE(drawn.back().color, paused ? kCursorColor : packColor(Qt::green));
        // Grid, A, B, cursor.
        const auto draws = frame.draws();
        QCOMPARE(draws.size(), std::size_t(paused ? 4 : 3));
        for (std::size_t i = 0; i < draws.size(); ++i) {
            QVERIFY(draws[i].first + draws[i].count <= frame.bufferVertexCount());
            const bool trace = i == 1 || i == 2;
            QCOMPARE(draws[i].axis == TimePlotFrame::Axis::Origin, trace && !paused);
        }
    }

    // What a paused frame uploads again: nothing when nothing changed, the
    // cursor when only it moved, a trace whose colour changed, the traces
    // after a width change, what moved in the buffer.
    void uploadsWhatChanged()
    {
        PlotFixture data;
        data.log(0, 10000, 10, {{kA, PlotFixture::constant(20)}, {kB, PlotFixture::constant(40)}});
        TimePlotInputs in = inputs({kA, kB}, {Qt::red, Qt::green}, 400);
        TimePlotFrame frame;
        frame.synchronize(in, &data.presenter);
        QCOMPARE(frame.draws().size(), std::size_t(3)); // grid, A, B; following: no cursor
        frame.markUploaded();
        frame.synchronize(in, &data.presenter);
        QVERIFY(frame.uploads(false).empty());
        QCOMPARE(qsizetype(frame.uploads(true).size()), qsizetype(3));

        data.presenter.setCursorFromTimeValue(PlotDataSource::INDEX_REALTIME_FIXED_WINDOW, 6000);
        data.presenter.setWindow(0, 10000);
        frame.synchronize(in, &data.presenter);
        frame.markUploaded();
        data.presenter.setCursorFromTimeValue(PlotDataSource::INDEX_REALTIME_FIXED_WINDOW, 7000);
        frame.synchronize(in, &data.presenter);
        auto uploads = frame.uploads(false);
        QCOMPARE(uploads.size(), std::size_t(1));
        QCOMPARE(uploads[0].vertices.size(), std::size_t(2));
        QCOMPARE(uploads[0].vertices.back().x, -3000.0f);
        frame.markUploaded();

        in.colors = {Qt::red, Qt::yellow};
        frame.synchronize(in, &data.presenter);
        uploads = frame.uploads(false);
        QCOMPARE(uploads.size(), std::size_t(1));
        QCOMPARE(uploads[0].vertices[0].color, packColor(Qt::yellow));
        frame.markUploaded();

        in.pixelWidth = 300;
        frame.synchronize(in, &data.presenter);
        QCOMPARE(frame.uploads(false).size(), std::size_t(2));
        frame.markUploaded();

        // Slot A emptied: B, the grid and the cursor move down the buffer.
        in.ids = {0, kB};
        frame.synchronize(in, &data.presenter);
        QCOMPARE(frame.draws().size(), std::size_t(3));
        QCOMPARE(frame.uploads(false).size(), std::size_t(3));
        frame.markUploaded();

        data.presenter.set_paused(false);
        data.log(10010, 10100, 10, {{kB, PlotFixture::constant(45)}});
        frame.synchronize(in, &data.presenter);
        QCOMPARE(frame.draws()[1].axis, TimePlotFrame::Axis::Origin);
        QCOMPARE(frame.drawnVertices().back().y, 45.0f);
    }

    // Following new data, a frame uploads the samples stored since the last
    // one (with the copy of the ring's first slot when they wrap), or the
    // newest column rewritten; nothing else, the grid included.
    void liveFramesUploadWhatIsNew_data()
    {
        QTest::addColumn<int>("pixelWidth");
        QTest::addColumn<qint64>("stepMs");
        QTest::addColumn<int>("samplesPerFrame");
        QTest::addColumn<qsizetype>("perTrace");
        QTest::newRow("every sample") << 0 << qint64(50) << 3 << qsizetype(3 + 1);
        // 50 ms of samples touch two columns of 100 ms at most.
        QTest::newRow("reduced") << 100 << qint64(1) << 50 << qsizetype(2 * 4 + 1);
    }
    void liveFramesUploadWhatIsNew()
    {
        QFETCH(int, pixelWidth);
        QFETCH(qint64, stepMs);
        QFETCH(int, samplesPerFrame);
        QFETCH(qsizetype, perTrace);
        PlotFixture data;
        const auto a = [](qint64 t) { return 50.0 + 40.0 * std::sin(double(t) / 300.0); };
        // Clear of time 0, where the traces' origin moves on.
        qint64 t = 100000;
        data.log(t - 10000, t, stepMs, {{kA, a}, {kB, PlotFixture::constant(40)}});
        const TimePlotInputs in = inputs({kA, kB}, {Qt::red, Qt::green}, pixelWidth);
        TimePlotFrame frame;
        frame.synchronize(in, &data.presenter);
        frame.markUploaded();
        const qsizetype buffer = frame.bufferVertexCount();
        bool wrapped = false;
        for (int k = 0; k < 400; ++k) {
            data.log(t + stepMs, t + samplesPerFrame * stepMs, stepMs, {{kA, a}, {kB, PlotFixture::constant(40)}});
            t += samplesPerFrame * stepMs;
            frame.synchronize(in, &data.presenter);
            QVERIFY2(uploadedVertices(frame) <= 2 * perTrace, qPrintable(QString("frame %1").arg(k)));
            frame.markUploaded();
            // A trace that wraps in its ring draws as two strips.
            wrapped = wrapped || frame.draws().size() > 3;
        }
        // The traces went round their rings without growing them.
        QVERIFY(wrapped);
        QCOMPARE(frame.bufferVertexCount(), buffer);
    }

    // However the data comes, a following window moved on frame by frame
    // draws the same vertices as a frame built afresh for it.
    void liveFramesDrawAsAFreshFrame_data()
    {
        QTest::addColumn<Feed>("feed");
        QTest::newRow("every sample") << Feed::EverySample;
        QTest::newRow("reduced to columns") << Feed::Reduced;
        QTest::newRow("samples without a value") << Feed::MissingValues;
        QTest::newRow("late frames at the last time") << Feed::LateFrames;
        QTest::newRow("arrivals that move the window back") << Feed::ArrivalJitter;
        QTest::newRow("window length changes") << Feed::WindowLengthChanges;
        QTest::newRow("logger cleared") << Feed::Cleared;
        QTest::newRow("origin moves on") << Feed::OriginMovesOn;
        QTest::newRow("window holds the oldest of a full logger") << Feed::FullLogger;
    }
    void liveFramesDrawAsAFreshFrame()
    {
        QFETCH(Feed, feed);
        qint64 now = 0;
        PlotFixture data;
        data.logger.setClock([&now] { return now; });
        data.presenter.set_defaultRealTimeWindowMs(2000);

        const bool dense = feed == Feed::Reduced || feed == Feed::FullLogger;
        const qint64 step = dense ? 1 : 50;
        const int perFrame = dense ? 20 : 2;
        qint64 t = feed == Feed::OriginMovesOn ? (qint64(1) << 22) - 4000 : 0;
        const auto value = [&](qint64 time) {
            if (feed == Feed::MissingValues && time % 700 < 200)
                return std::numeric_limits<double>::quiet_NaN();
            return 50.0 + 40.0 * std::sin(double(time) / 170.0) + double((time * 7919) % 13);
        };
        const auto store = [&](qint64 stamp) {
            data.logger.logValues(qulonglong(stamp),
                                  {{KorvanId(kA), QVariant(value(stamp))}, {KorvanId(kB), QVariant(double(stamp % 90))}});
        };
        if (feed == Feed::FullLogger) {
            data.presenter.set_defaultRealTimeWindowMs(70000);
            for (int k = 0; k < DataLogger::RingCapacity; ++k)
                store(t += step);
        } else {
            for (int k = 0; k < 60; ++k)
                store(t += step);
        }
        QCoreApplication::processEvents();

        const TimePlotInputs in = inputs({kA, kB}, {Qt::red, Qt::green}, dense ? 50 : 400);
        TimePlotFrame frame;
        int frames = feed == Feed::OriginMovesOn ? 150 : 300;
        if (feed == Feed::FullLogger)
            frames = 30;
        for (int k = 0; k < frames; ++k) {
            for (int s = 0; s < perFrame; ++s) {
                if (feed == Feed::LateFrames && s == 1)
                    store(t - 30);
                else
                    store(t += step);
            }
            if (feed == Feed::ArrivalJitter)
                now += k % 2 == 0 ? 130 : 0;
            QCoreApplication::processEvents();
            if (feed == Feed::WindowLengthChanges && k % 100 == 50)
                data.presenter.set_defaultRealTimeWindowMs(k < 100 ? 3000 : 1500);
            if (feed == Feed::Cleared && k == 120)
                data.presenter.clearDataLogger();
            QCoreApplication::processEvents();

            frame.synchronize(in, &data.presenter);
            frame.markUploaded();
            TimePlotFrame fresh;
            fresh.synchronize(in, &data.presenter);
            const std::vector<Vertex> drawn = frame.drawnVertices();
            const std::vector<Vertex> expected = fresh.drawnVertices();
            const QString where = QString("frame %1: %2").arg(k).arg(difference(drawn, expected));
            QVERIFY2(difference(drawn, expected).isEmpty(), qPrintable(where));
        }
        QVERIFY(frame.vertexCount() > 40);
    }

    // A dense series keeps at most four points per pixel column.
    void denseSeriesBoundedByTheWidth()
    {
        PlotFixture data;
        data.log(0, 20000, 1, {{kA, [](qint64 t) { return double((t * 7919) % 101); }}});
        const TimePlotInputs in = inputs({kA}, {Qt::red}, 200);
        TimePlotFrame frame;
        frame.synchronize(in, &data.presenter);
        std::vector<Vertex> trace = frame.drawnVertices();
        std::erase_if(trace, [](const Vertex& v) { return v.color != packColor(Qt::red); });
        QVERIFY(trace.size() <= std::size_t(4 * (200 + 2) + 1));
        const auto [low, high] =
            std::minmax_element(trace.begin(), trace.end(), [](const Vertex& a, const Vertex& b) { return a.y < b.y; });
        QCOMPARE(low->y, 0.0f);
        QCOMPARE(high->y, 100.0f);
    }

    // Without a presenter the traces stay; an id list that changed then
    // draws the kept traces of the slots that still have an id.
    void withoutPresenterTheTracesStay()
    {
        PlotFixture data;
        data.log(0, 10000, 100, {{kA, PlotFixture::constant(20)}, {kB, PlotFixture::constant(40)}});
        TimePlotInputs in = inputs({kA, kB}, {Qt::red, Qt::green});
        TimePlotFrame frame;
        frame.synchronize(in, &data.presenter);
        const qsizetype bTrace = frame.draws()[2].count;
        frame.markUploaded();
        frame.synchronize(in, nullptr);
        QVERIFY(frame.uploads(false).empty());
        in.ids = {0, kB, kA};
        frame.synchronize(in, nullptr);
        QCOMPARE(frame.draws().size(), std::size_t(2));
        QCOMPARE(frame.draws()[1].count, bTrace);
        QCOMPARE(frame.drawnVertices().back().color, packColor(Qt::green));
    }
};

VIRELOOP_TEST_MAIN_CORE(TstTimePlotFrame)
#include "tst_timeplotframe.moc"
