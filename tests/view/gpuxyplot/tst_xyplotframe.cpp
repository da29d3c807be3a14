/*
 * Checks the vertices and uniforms of an XY frame without opening a window. A frame is used in two
 * steps: synchronize() takes the inputs and pulls the samples, after which ranges and cursor can
 * be read, and build() turns them into line and point vertices. The tests start from the same
 * inputs(), change a few fields and often reuse one frame, so that leftovers from the previous
 * synchronize() would show.
 */
#include <QTest>

#include <algorithm>

#include "../gputimeplot/PlotFixture.h"
#include "TestEnvironment.h"
#include "view/gpuplot/XyPlotFrame.h"

// What an XY frame holds, pulled from the real presenter.
class TstXyPlotFrame : public QObject
{
    Q_OBJECT

    static constexpr KorvanId::Raw kX = 201;
    static constexpr KorvanId::Raw kA = 202;
    static constexpr KorvanId::Raw kB = 203;
    // Nine lines per axis, each of three vertices, plus one more for every line after the first:
    // 54 + 17 = 71. Trace and cursor vertices follow these, so this is also the index of the first
    // one after the grid.
    static constexpr std::size_t kGridVertices = 18 * 3 + 17;

    // Baseline with one red trace, connected points and fixed ranges of 0 .. 10 and 0 .. 100. It
    // is returned by value, so a test can change its copy freely.
    static XyPlotInputs inputs()
    {
        XyPlotInputs in;
        in.xChannelId = kX;
        in.xValueMin = 0;
        in.xValueMax = 10;
        in.valueMin = 0;
        in.valueMax = 100;
        in.autoscaleIndex = -1;
        in.connectPoints = true;
        in.ids = {kA};
        in.colors = {Qt::red};
        in.gridlineColor = Qt::gray;
        return in;
    }

    // Keeps the order of the vertices, which the cursor test relies on when it tells the upper end
    // from the lower.
    static std::vector<timeplot::Vertex> coloured(const std::vector<timeplot::Vertex>& all, quint32 color)
    {
        std::vector<timeplot::Vertex> out;
        std::copy_if(all.begin(), all.end(), std::back_inserter(out), [color](auto v) { return v.color == color; });
        return out;
    }

private slots:
    void noXChannelGivesTheGridOnly()
    {
        PlotFixture data;
        data.log(0, 10000, 100, {{kX, PlotFixture::constant(4)}, {kA, PlotFixture::constant(50)}});
        XyPlotInputs in = inputs();
        // Id 0 means no x channel. Autoscaling and a paused cursor are switched on as well, to
        // show that neither has an effect without one.
        in.xChannelId = 0;
        in.autoScaleX = true;
        data.presenter.set_paused(true);
        data.presenter.setCursorFromTimeValue(PlotDataSource::INDEX_REALTIME_FIXED_WINDOW, 5000);
        XyPlotFrame frame;
        frame.synchronize(in, &data.presenter);
        frame.build();
        QCOMPARE(frame.lineVertices().size(), kGridVertices);
        QVERIFY(frame.pointVertices().empty());
        QVERIFY(!frame.hasCursorLine());
        QCOMPARE(frame.lineUniform().xStart, 0.0f);
        QCOMPARE(frame.lineUniform().xEnd, 10.0f);
        // The first vertical line at a tenth of the x range.
        QCOMPARE(frame.lineVertices().at(9 * 3 + 9).x, 1.0f);
    }

    void autoScaleX()
    {
        PlotFixture data;
        // Samples at 0 to 4 s give x = 3, 4, 5, 6 and 7, so the range becomes 3 .. 7. No build()
        // is needed, as synchronize() already settles the uniform.
        data.log(0, 4000, 1000, {{kX, [](qint64 t) { return 3.0 + double(t) / 1000.0; }}});
        XyPlotInputs in = inputs();
        in.autoScaleX = true;
        XyPlotFrame frame;
        frame.synchronize(in, &data.presenter);
        QCOMPARE(frame.lineUniform().xStart, 3.0f);
        QCOMPARE(frame.lineUniform().xEnd, 7.0f);

        // An x channel without samples keeps the configured range.
        in.xChannelId = kB;
        // Same frame as before: the 3 .. 7 of the previous channel must not linger.
        frame.synchronize(in, &data.presenter);
        QCOMPARE(frame.lineUniform().xStart, 0.0f);
        QCOMPARE(frame.lineUniform().xEnd, 10.0f);
    }

    // 100 samples of x, 80 of A, which starts 2 s later: 80 points, each
    // with the x value of its own sample.
    void pairsAcrossAGap()
    {
        PlotFixture data;
        // x and A use the same function, so a correct pair has equal coordinates. Pairing by
        // position would join the first A, 20 at 2 s, with x = 0.
        const auto x = [](qint64 t) { return double(t) / 100.0; };
        data.log(0, 1900, 100, {{kX, x}});
        data.log(2000, 9900, 100, {{kX, x}, {kA, x}});
        XyPlotInputs in = inputs();
        in.connectPoints = false;
        in.valueMax = 100;
        XyPlotFrame frame;
        frame.synchronize(in, &data.presenter);
        frame.build();
        const auto points = frame.pointVertices();
        // The points run from 20 to 99 while the x range ends at 10, so the frame also keeps
        // points that lie outside its range.
        QCOMPARE(points.size(), std::size_t(80));
        for (const auto& p : points) {
            QCOMPARE(p.x, p.y);
            QCOMPARE(p.color, timeplot::packColor(Qt::red));
        }
        QCOMPARE(frame.lineVertices().size(), kGridVertices);
        // The shared uniform layout tells dots from lines by its mode: 1 for points, 0 for lines.
        // The point uniform also takes the item's size in pixels.
        QCOMPARE(frame.pointUniform(400, 200).mode, 1.0f);
        QCOMPARE(frame.pointUniform(400, 200).pixelWidth, 400.0f);
        QCOMPARE(frame.lineUniform().mode, 0.0f);

        // Connected: the same 80 points as one group between transparent ends.
        in.connectPoints = true;
        frame.synchronize(in, &data.presenter);
        frame.build();
        QVERIFY(frame.pointVertices().empty());
        const auto& lines = frame.lineVertices();
        // 80 points and one transparent vertex at each end make 82; the ends keep the trace from
        // being joined visibly to the grid.
        QCOMPARE(lines.size(), kGridVertices + 82);
        QCOMPARE(coloured(lines, timeplot::packColor(Qt::red)).size(), std::size_t(80));
        QCOMPARE(lines.at(kGridVertices).color, timeplot::kTransparent);
        QCOMPARE(lines.back().color, timeplot::kTransparent);
    }

    void slotsAndColours()
    {
        PlotFixture data;
        data.log(0, 1000, 100, {{kX, PlotFixture::constant(5)}, {kA, PlotFixture::constant(20)}});
        XyPlotInputs in = inputs();
        // Slot 0 has a colour but no channel, slot 1 a channel but no colour. Colours go by slot,
        // so blue is not passed on to A, which falls back to white. The 11 vertices are the
        // samples at 0, 100 .. 1000 ms.
        in.ids = {0, kA};
        in.colors = {Qt::blue};
        XyPlotFrame frame;
        frame.synchronize(in, &data.presenter);
        frame.build();
        QCOMPARE(coloured(frame.lineVertices(), timeplot::packColor(Qt::white)).size(), std::size_t(11));
        QVERIFY(coloured(frame.lineVertices(), timeplot::packColor(Qt::blue)).empty());

        // Ids changed without a presenter: no record for the new slot yet.
        in.ids = {0, kA, kB};
        // Without a presenter the records pulled earlier stay in use. There are then three ids but
        // records for only two slots, and build() has to cope with the difference.
        frame.synchronize(in, nullptr);
        frame.build();
        QCOMPARE(coloured(frame.lineVertices(), timeplot::packColor(Qt::white)).size(), std::size_t(11));
    }

    // Equal ends are moved apart on both axes, so the shader never divides by zero.
    void rangesOfNoWidth()
    {
        PlotFixture data;
        data.log(0, 1000, 100, {{kX, PlotFixture::constant(5)}, {kA, PlotFixture::constant(5)}});
        XyPlotInputs in = inputs();
        in.xValueMax = 0;
        in.valueMax = 0;
        XyPlotFrame frame;
        frame.synchronize(in, &data.presenter);
        QVERIFY(frame.lineUniform().xStart < frame.lineUniform().xEnd);
        QVERIFY(frame.lineUniform().valueLow < frame.lineUniform().valueHigh);
        // Every x sample is 5, so autoscaling finds a range of no width too; it must widen to both
        // sides of 5.
        in.autoScaleX = true;
        frame.synchronize(in, &data.presenter);
        QVERIFY(frame.lineUniform().xStart < 5.0f && frame.lineUniform().xEnd > 5.0f);
    }

    void cursorLine()
    {
        PlotFixture data;
        data.log(0, 10000, 1000, {{kX, [](qint64 t) { return double(t) / 1000.0; }}, {kA, PlotFixture::constant(1)}});
        XyPlotFrame frame;
        frame.synchronize(inputs(), &data.presenter);
        QVERIFY(!frame.hasCursorLine());

        // Exactly between the samples at 4 s and 5 s: the earlier in the list.
        data.presenter.setCursorFromTimeValue(PlotDataSource::INDEX_REALTIME_FIXED_WINDOW, 4500);
        QVERIFY(!data.presenter.followNewData());
        PlotSeriesData x;
        data.presenter.getTimeSeries(PlotDataSource::INDEX_REALTIME_FIXED_WINDOW, kX, x);
        // The series gives times relative to the end of the window, so the sample at 4 s appears
        // as 4000 minus that end. Both samples are 500 ms away from the cursor, and the one listed
        // first wins; looking up the order keeps the test independent of how the presenter sorts.
        const float expected = x.y.indexOf(4000.0f - float(data.presenter.windowEndTimeMs()))
                < x.y.indexOf(5000.0f - float(data.presenter.windowEndTimeMs()))
            ? 4.0f
            : 5.0f;
        frame.synchronize(inputs(), &data.presenter);
        QVERIFY(frame.hasCursorLine());
        QCOMPARE(frame.cursorX(), expected);
        frame.build();
        const auto cursor = coloured(frame.lineVertices(), 0xFFFF00FFu);
        QCOMPARE(cursor.size(), std::size_t(2));
        // The ends are in value units, not pixels: from the top of the value range, 100, down to
        // 0.
        QCOMPARE(cursor[0].y, 100.0f);
        QCOMPARE(cursor[1].y, 0.0f);
        QCOMPARE(frame.lineVertices().back().color, timeplot::kTransparent);

        // 6900 ms is nearest to the sample at 7 s, so x is 7, the value of a real sample and not
        // an interpolated 6.9.
        data.presenter.setCursorFromTimeValue(PlotDataSource::INDEX_REALTIME_FIXED_WINDOW, 6900);
        frame.synchronize(inputs(), &data.presenter);
        QCOMPARE(frame.cursorX(), 7.0f);
    }
};

VIRELOOP_TEST_MAIN_CORE(TstXyPlotFrame)
#include "tst_xyplotframe.moc"
