/*
 * Drives PlotXYView and XYRenderer and checks what they paint, keep and report. Most tests build a
 * Scene, change its configuration, source or view, and call frame(), which copies the view into
 * the renderer and then paints into an image. They then read pixels, the renderer's state or the
 * calls the recording source collected. Input events go straight to the item, and a change shows
 * in the renderer's state after the next frame(). One test at the end opens a real window, where
 * the outcome depends on the scene graph in use.
 */
#include <QFontMetrics>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QQuickView>
#include <QSGRendererInterface>
#include <QSignalSpy>
#include <QTest>

#include <cmath>
#include <limits>
#include <memory>

#include "LogCapture.h"
#include "PlotTestSources.h"
#include "SoftwareSceneGraph.h"
#include "TestEnvironment.h"
#include "view/plotxyview/PlotXYView.h"
#include "view/plotxyview/XYRenderer.h"

using xyview::valueToPixel;

namespace {

// The _software build's windows draw with the software scene graph.
#ifdef VIRELOOP_SOFTWARE_SCENE_GRAPH
constexpr bool kSoftwareSceneGraph = true;
#else
// A constant instead of more #ifdefs keeps both branches in initTestCase() and inAWindow()
// compiling in either build.
constexpr bool kSoftwareSceneGraph = false;
#endif

// Scene gives kX to the x row and kY to the first y row; the source's names, series and cursor
// values are keyed by the same numbers.
constexpr KorvanId::Raw kX = 10;
constexpr KorvanId::Raw kY = 20;
constexpr KorvanId::Raw kY2 = 21;
// Item, image and window share this size, so item coordinates can be used directly as image
// pixels.
const QSize kSize(400, 300);

// Splits the pairs into parallel lists, so x and y come out equally long.
PlotSeriesData line(std::initializer_list<std::pair<float, float>> points)
{
    PlotSeriesData d;
    for (auto [x, y] : points) {
        d.x.append(x);
        d.y.append(y);
    }
    return d;
}

// A view over a recording source: x 0 .. 100, y 0 .. 100 in red.
struct Scene
{
    // No range is set here, yet pixel() maps with 0 to 100, so the tests lean on the
    // configuration's default ranges.
    Scene()
    {
        PlotSeriesConfig* x = config.getXSeriesConfig(0);
        x->set_seriesId(kX);
        PlotSeriesConfig* y = config.getYSeriesConfig(0);
        y->set_seriesId(kY);
        y->set_displayColor(QStringLiteral("red"));
        source.offer({0});
        source.names = {{kX, QStringLiteral("Speed")}, {kY, QStringLiteral("Boost")}};
        // The key pairs a data index with a y channel; inserting the same key again replaces the
        // points, as hugeValues() does.
        source.series.insert({0, kY}, line({{60, 10}, {90, 40}}));
        view.set_plotConfig(&config);
        view.set_plotData(&source);
        view.setSize(kSize);
        QFont font;
        // A size in pixels doesn't depend on the screen's resolution, though the font family may
        // still differ between machines.
        font.setPixelSize(12);
        view.set_font(font);
    }

    // Synchronizing comes first because paint() works from the copied state. The image starts
    // uninitialised, so the black that tests look for has to come from paint() itself.
    QImage frame()
    {
        renderer.synchronize(&view);
        QImage image(kSize, QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&image);
        renderer.paint(painter, kSize);
        return image;
    }

    const xyview::XYPlotState& state() const { return renderer.state(); }
    // Valid after a frame(), since the surface comes from the renderer's state, and while both
    // ranges are 0 to 100. Larger y values lie higher up, so (75, 25) is in the lower right
    // quarter.
    QPoint pixel(double x, double y) const { return valueToPixel(state().surface, 0, 100, 0, 100, x, y); }
    // Of the font the plot paints with (whatever family this machine gives).
    QFontMetrics metrics() const { return QFontMetrics(view.font()); }
    // The legend's first row, from the top to below its descenders.
    int legendRowBottom() const { return metrics().height() + metrics().descent(); }

    // The view holds pointers to config and source. Declared before it, they are destroyed after
    // it.
    PlotConfig config;
    RecordingSource source;
    PlotXYView view;
    XYRenderer renderer;
};

// Wants an exact match somewhere in a square of 2 * radius + 1 pixels a side, 9 pixels by default,
// to absorb rounding in the position.
bool near(const QImage& image, QPoint at, const QColor& color, int radius = 1)
{
    for (int dy = -radius; dy <= radius; ++dy)
        for (int dx = -radius; dx <= radius; ++dx)
            if (image.pixelColor(at + QPoint(dx, dy)) == color)
                return true;
    return false;
}

// Antialiased edges may be a step off the pen colour.
bool close(const QColor& a, const QColor& b)
{
    // Compares channel by channel: a green of 216 still passes for 255 (39 off), while 215 does
    // not (40 off).
    return std::abs(a.red() - b.red()) < 40 && std::abs(a.green() - b.green()) < 40
        && std::abs(a.blue() - b.blue()) < 40;
}

// QRect's bottom() and right() are inclusive, hence the <=. An empty rectangle runs no iteration
// and counts as blank.
bool blankRegion(const QImage& image, const QRect& region)
{
    for (int y = region.top(); y <= region.bottom(); ++y)
        for (int x = region.left(); x <= region.right(); ++x)
            if (image.pixelColor(x, y) != QColor(Qt::black))
                return false;
    return true;
}

// Delivery is synchronous: the handler has run on return, and the caller can still ask its event
// whether it was accepted.
void send(QQuickItem& item, QEvent& event)
{
    QCoreApplication::sendEvent(&item, &event);
}

// The button is also reported as held, for a move too, so a MouseMove reads as a drag. Without a
// window, one point serves as both local and global position.
void mouse(QQuickItem& item, QEvent::Type type, Qt::MouseButton button, QPointF at)
{
    QMouseEvent event(type, at, at, button, type == QEvent::MouseMove ? Qt::MouseButtons(button) : button,
                      Qt::NoModifier);
    send(item, event);
}

} // namespace

// Tests that need a plot build their own Scene, so no configuration or recorded call carries over
// from one to the next.
class TstPlotXYView : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Qt settles the scene graph backend with the first window, so the choice has to come
        // before inAWindow() opens one.
        if (kSoftwareSceneGraph)
            vireloop::test::useSoftwareSceneGraph();
    }

    void nothingBeforeTheFirstSynchronization()
    {
        XYRenderer renderer;
        QImage image(kSize, QImage::Format_ARGB32_Premultiplied);
        // Green is a marker: an unsynchronized renderer must leave it untouched, not even clearing
        // to black.
        image.fill(Qt::green);
        QPainter painter(&image);
        renderer.paint(painter, kSize);
        painter.end();
        QCOMPARE(image.pixelColor(10, 10), QColor(Qt::green));
    }

    void gridLabelsAndTrace()
    {
        Scene s;
        s.frame();
        const QImage image = s.frame();
        const QRect surface = s.state().surface;
        // The left band belongs to the y axis and the bottom band to the x axis; the surface is
        // what remains.
        QVERIFY(surface.x() > 0);
        QVERIFY(surface.height() < kSize.height());
        // Trace from (60, 10) to (90, 40) in the series colour.
        QVERIFY(near(image, s.pixel(75, 25), Qt::red));
        // Major grid lines every 10, nothing halfway between them.
        for (int v = 10; v < 100; v += 10) {
            // 95 lies halfway between the lines at 90 and 100, so a lit pixel here belongs to the
            // crossing line at v and not to a parallel one.
            const QPoint at = s.pixel(v, 95);
            QVERIFY2(image.pixelColor(at) != QColor(Qt::black), qPrintable(QString("x %1").arg(v)));
            QVERIFY2(image.pixelColor(s.pixel(95, v)) != QColor(Qt::black), qPrintable(QString("y %1").arg(v)));
        }
        // Between grid lines in both directions and far from the trace, so the background must
        // show.
        QCOMPARE(image.pixelColor(s.pixel(15, 85)), QColor(Qt::black));
        // Labels below the x axis, under the tick marks (a font size long),
        // and left of the y axis, clear of its tick marks: boxes as large as
        // the font makes the text.
        const QFontMetrics fm = s.metrics();
        const int labelWidth = fm.horizontalAdvance(QStringLiteral("50"));
        // The first row past the surface, plus a tick's length and a gap of 2. With bottom() at
        // 269 and a 12 px font that is 270 + 12 + 2 = 284.
        const int belowTicks = surface.bottom() + 1 + s.state().fontPixelSize + 2;
        QVERIFY(!blankRegion(image, QRect(s.pixel(50, 0).x() + 2, belowTicks, labelWidth - 2, fm.height())));
        // The next probe runs labelWidth pixels from the image's left edge. This shows that it
        // ends before the tick marks, which could otherwise pass for a label.
        QVERIFY(labelWidth < surface.x() - s.state().fontPixelSize - 2);
        QVERIFY(!blankRegion(image, QRect(0, s.pixel(0, 50).y() - fm.ascent(), labelWidth, fm.height())));
        // Captions from the source's names and units.
        QCOMPARE(s.state().x.captionText, QStringLiteral("Speed (u)"));
        QCOMPARE(s.state().y[0].captionText, QStringLiteral("Boost (u)"));
        QCOMPARE(s.state().y[0].decPlaces, 2);
    }

    void tooManyDivisionsHideOneAxis()
    {
        Scene s;
        // With 101 divisions the y axis drops its grid lines and labels; the x axis has to keep
        // its own, as the last check shows.
        s.config.yAxis()->set_majorDivisions(101);
        s.frame();
        const QImage image = s.frame();
        const QRect surface = s.state().surface;
        // No grid line crosses the surface below the legend's row.
        for (int y = s.legendRowBottom() + 1; y < surface.height() - 2; ++y)
            QVERIFY2(image.pixelColor(s.pixel(15, 0).x(), y) == QColor(Qt::black), qPrintable(QString::number(y)));
        // Stops short of the axis line and of the bottom corner, so whatever is drawn there
        // doesn't count.
        QVERIFY(blankRegion(image, QRect(0, 0, surface.x() - 3, surface.height() - 8)));
        // With the horizontal lines gone, the vertical one at x = 50 is what lights this pixel.
        QVERIFY(image.pixelColor(s.pixel(50, 50)) != QColor(Qt::black));
    }

    void referenceLines()
    {
        Scene s;
        // The y row's line at 50 is horizontal and in the series colour. The trace ends at y = 40,
        // so it adds no red to that row.
        s.config.getYSeriesConfig(0)->set_referenceLineMin(50);
        s.config.getYSeriesConfig(0)->set_referenceLineMinVisible(true);
        // The x row's line at 35 is vertical and white, and falls between the grid lines at 30 and
        // 40.
        s.config.getXSeriesConfig(0)->set_referenceLineMax(35);
        s.config.getXSeriesConfig(0)->set_referenceLineMaxVisible(true);
        s.frame();
        const QImage image = s.frame();
        int red = 0;
        int white = 0;
        for (int x = s.pixel(0, 0).x(); x < s.pixel(100, 0).x(); ++x)
            red += image.pixelColor(x, s.pixel(0, 50).y()) == QColor(Qt::red);
        for (int y = 2; y < s.state().surface.height(); ++y)
            white += image.pixelColor(s.pixel(35, 0).x(), y) == QColor(Qt::white);
        // Dashed: much of each line, not all of it.
        QVERIFY2(red > 100 && red < s.state().surface.width() - 20, qPrintable(QString::number(red)));
        QVERIFY2(white > 50, qPrintable(QString::number(white)));
    }

    // The selected index is drawn last and 2 px wider, in its trace colour.
    void selectedDataIndexLastAndWider()
    {
        Scene s;
        s.source.offer({0, 2});
        // The same points as index 0, so the two traces cover each other and the colour on top
        // tells which was drawn last.
        s.source.series.insert({2, kY}, line({{60, 10}, {90, 40}}));
        s.source.traceColors = {{0, {Qt::blue, Qt::blue}}, {2, {Qt::green, Qt::green}}};
        s.view.set_selectedDataIndex(0);
        s.view.set_showLegend(false);
        s.frame();
        QImage image = s.frame();
        const QPoint middle = s.pixel(75, 25);
        QVERIFY(close(image.pixelColor(middle), Qt::blue));
        // A radius of 3 also rules out a wider green trace showing at the edges of the blue one.
        QVERIFY(!near(image, middle, Qt::green, 3));
        s.view.set_selectedDataIndex(2);
        image = s.frame();
        QVERIFY(close(image.pixelColor(middle), Qt::green));
        // Three pixels wide instead of one.
        for (QPoint side : {QPoint(1, 0), QPoint(-1, 0)}) {
            // The edges may be only partly covered, so 100 is enough, but green must outweigh the
            // blue trace beneath. A one pixel wide line on this diagonal would leave its
            // neighbours weaker.
            const QColor c = image.pixelColor(middle + side);
            QVERIFY2(c.green() > 100 && c.green() > c.blue(), qPrintable(c.name()));
        }
    }

    void legend()
    {
        Scene s;
        s.source.valuesAtCursor = {{kY, 12.5}};
        s.frame();
        // Measured once and reused for all copies, so the comparisons rely on the surface staying
        // in place when the legend is toggled.
        const QRect band(s.state().surface.x() + 5, 0, 120, s.legendRowBottom());
        const QImage with = s.frame().copy(band);
        s.view.set_showLegend(false);
        const QImage without = s.frame().copy(band);
        QVERIFY(with != without);
        // Legend index 0 without index 0: no legend.
        s.view.set_showLegend(true);
        s.source.offer({2});
        // The legend still asks for index 0, which the source no longer offers, so the band must
        // equal the one with the legend switched off.
        QCOMPARE(s.frame().copy(band), without);
        // Without the cursor's data index there is no cursor value.
        QCOMPARE(s.state().cursorY[2][0], 0.0f);
        // Another legend index shows the reference columns.
        s.view.set_legendDataIndex(2);
        QVERIFY(s.frame().copy(band) != without);
    }

    void crosshair()
    {
        Scene s;
        s.frame();
        const QRect surface = s.state().surface;
        // A right press toggles the crosshair: this one turns it on, the second one below turns it
        // off.
        mouse(s.view, QEvent::MouseButtonPress, Qt::RightButton, {200, 100});
        QHoverEvent move(QEvent::HoverMove, QPointF(surface.left() + 100, 100), QPointF(), QPointF(0, 0));
        send(s.view, move);
        s.frame();
        QVERIFY(s.state().hoverActive);
        // The divisor is width - 1, so the surface's first pixel is 0 and its last is 100. For a
        // surface from 40 to 399, 100 pixels in gives 10000 / 359, shown as "27.9".
        const double x = 100.0 * 100.0 / (surface.right() - surface.left());
        QCOMPARE(s.state().hoverXText, QString::number(x, 'f', 1));
        QVERIFY(s.state().hoverXText.contains(QLatin1Char('.')));
        QCOMPARE(s.state().hoverXText.section(QLatin1Char('.'), 1).size(), 1);
        mouse(s.view, QEvent::MouseButtonPress, Qt::RightButton, {200, 100});
        s.frame();
        QVERIFY(!s.state().hoverActive);
    }

    // A press reaches the source's cursor on the source's own thread.
    void pressPlacesTheCursor()
    {
        Scene s;
        s.frame();
        const QRect surface = s.state().surface;
        mouse(s.view, QEvent::MouseButtonPress, Qt::LeftButton, QPointF(surface.left() + 50, 10));
        s.frame();
        // Synchronizing must not call the source directly. The call waits for the event loop,
        // which QTRY_COMPARE runs.
        QVERIFY(s.source.cursorCalls.isEmpty());
        QTRY_COMPARE(s.source.cursorCalls.size(), 1);
        const RecordingSource::CursorCall call = s.source.cursorCalls.at(0);
        QCOMPARE(call.index, PlotDataSource::INDEX_ADDITIONAL_REFERENCE_0);
        QCOMPARE(call.id, kX);
        // The pixel offset scaled as in crosshair(): 50 pixels into a surface from 40 to 399 give
        // 5000 / 359, about 13.93.
        QCOMPARE(call.value, 50.0 * 100.0 / (surface.right() - surface.left()));
        QCOMPARE(call.thread, QThread::currentThread());
        // The same position again places nothing.
        s.frame();
        // Gives a wrongly queued second call the chance to arrive before the count is checked.
        QCoreApplication::processEvents();
        QCOMPARE(s.source.cursorCalls.size(), 1);
        // Dragging moves it.
        mouse(s.view, QEvent::MouseMove, Qt::LeftButton, QPointF(surface.left() + 70, 10));
        s.frame();
        QTRY_COMPARE(s.source.cursorCalls.size(), 2);
    }

    void keys_data()
    {
        // An index of -1 stands for a key the view must not handle. Otherwise index and step are
        // the arguments expected at the source: 3 for a plain arrow, 10 with Shift, negative to
        // the left.
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("shift");
        QTest::addColumn<QList<int>>("offered");
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("step");
        QTest::newRow("Shift+Right, indexes 0 and 1") << int(Qt::Key_Right) << true << QList<int>{0, 1} << 0 << 10;
        // Of several offered indexes the first one is moved, here 3 and not 5.
        QTest::newRow("Left") << int(Qt::Key_Left) << false << QList<int>{3, 5} << 3 << -3;
        QTest::newRow("Shift+Left") << int(Qt::Key_Left) << true << QList<int>{0} << 0 << -10;
        // With nothing offered the source is still called, with index 16.
        QTest::newRow("Right, nothing offered") << int(Qt::Key_Right) << false << QList<int>{} << 16 << 3;
        QTest::newRow("other key") << int(Qt::Key_Up) << false << QList<int>{0} << -1 << 0;
    }
    void keys()
    {
        QFETCH(int, key);
        QFETCH(bool, shift);
        QFETCH(QList<int>, offered);
        QFETCH(int, index);
        QFETCH(int, step);
        Scene s;
        // Clears index 0, which Scene offers, so that the row's list alone decides.
        s.source.flags.fill(false);
        for (int k : offered)
            s.source.flags[std::size_t(k)] = true;
        QKeyEvent press(QEvent::KeyPress, key, shift ? Qt::ShiftModifier : Qt::NoModifier);
        send(s.view, press);
        if (index < 0) {
            QVERIFY(s.source.offsets.isEmpty());
            // A new event starts out accepted, so this shows that the view passed the key on.
            QVERIFY(!press.isAccepted());
            return;
        }
        QCOMPARE(s.source.offsets.size(), 1);
        QCOMPARE(int(s.source.offsets.at(0).first), index);
        QCOMPARE(s.source.offsets.at(0).second, step);
    }

    void keysWithoutAnXRow()
    {
        Scene s;
        // keys() shows that a plain Right normally moves the cursor. Without an x row, and then
        // without any configuration, it must do nothing.
        s.config.xSeries()->resizeElements(0);
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
        send(s.view, press);
        s.view.set_plotConfig(nullptr);
        send(s.view, press);
        QVERIFY(s.source.offsets.isEmpty());
    }

    void sixteenYSeriesAtMost()
    {
        Scene s;
        s.config.ySeries()->resizeElements(20, &s.config);
        for (int j = 0; j < 20; ++j)
            s.config.getYSeriesConfig(j)->set_seriesId(uint(100 + j));
        s.frame();
        QCOMPARE(s.state().yCount, 16);
        // One data index is offered, so there is one request per y row, and rows 17 to 20 cause
        // none.
        QCOMPARE(s.source.xyCalls, 16);
    }

    // No point lists for the special channel, and cursor values of 0.
    void channelWithoutPointLists()
    {
        Scene s;
        // Nonzero in the source, so the 0 checked below can't simply have been read from it.
        s.source.valuesAtCursor = {{kY, 7}};
        s.config.getXSeriesConfig(0)->set_seriesId(xyview::kNoPointsChannel);
        s.frame();
        QCOMPARE(s.source.xyCalls, 0);
        QCOMPARE(s.state().cursorY[0][0], 0.0f);
    }

    void rangesAndCaptions()
    {
        Scene s;
        PlotSeriesConfig* y = s.config.getYSeriesConfig(0);
        // Minimum and maximum are swapped on purpose: the renderer's state must hold them in
        // ascending order, -20 to 80.
        y->set_displayMin(80);
        y->set_displayMax(-20);
        y->set_nameOverride(QStringLiteral("Pressure"));
        y->set_unitsOverride(QStringLiteral("bar"));
        PlotSeriesConfig* x = s.config.getXSeriesConfig(0);
        // The second scale needs this flag and the axis switch together. The switch isn't touched
        // until the end, so it must be on by default.
        x->set_additionalScaleVisible(true);
        x->set_additionalScaleName(QStringLiteral("Miles"));
        x->set_additionalScaleUnits(QStringLiteral("mph"));
        x->set_decPlaces(1);
        s.frame();
        QCOMPARE(s.state().y[0].min, -20.0);
        QCOMPARE(s.state().y[0].max, 80.0);
        QCOMPARE(s.state().y[0].captionText, QStringLiteral("Pressure (bar)"));
        QVERIFY(s.state().x.secondScaleVisible);
        QCOMPARE(s.state().x.secondScaleText, QStringLiteral("Miles (mph)"));
        QCOMPARE(s.state().x.decPlaces, 1);
        // The axis switch hides the second scale too.
        s.config.xAxis()->set_additionalScaleVisible(false);
        s.frame();
        QVERIFY(!s.state().x.secondScaleVisible);
    }

    // A font in points still gives ticks a positive size.
    void fontInPoints()
    {
        Scene s;
        QFont font;
        // A font set in points reports a pixelSize() of -1, which would make a negative tick
        // length if used as it is.
        font.setPointSize(10);
        s.view.set_font(font);
        s.frame();
        QVERIFY(s.state().fontPixelSize > 0);
    }

    void withoutConfigurationKeepsTheLastCopy()
    {
        Scene s;
        s.frame();
        s.view.set_plotConfig(nullptr);
        s.frame();
        // The renderer synchronized with a null configuration and must still hold the channel from
        // the frame before.
        QCOMPARE(s.state().y[0].id, kY);
        PlotXYView empty;
        XYRenderer renderer;
        // A view that never had a configuration leaves no earlier copy to fall back on; getting
        // through paint() is the whole check.
        renderer.synchronize(&empty);
        QImage image(kSize, QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&image);
        renderer.paint(painter, kSize);
    }

    void valueToPixelBounds_data()
    {
        QTest::addColumn<double>("vx");
        QTest::addColumn<double>("vy");
        QTest::addColumn<QPoint>("pixel");
        const double nan = std::numeric_limits<double>::quiet_NaN();
        // Half of 500 and half of 300. The mapping uses the full width and height, so the value 0
        // in the next but one row lands on 300, just past the surface's last pixel row.
        QTest::newRow("inside") << 50.0 << 50.0 << QPoint(250, 150);
        // Coordinates are limited to a million pixels either way. y grows downwards on screen, so
        // the large negative value ends at +1000000.
        QTest::newRow("1e12") << 1e12 << -1e12 << QPoint(1000000, 1000000);
        QTest::newRow("-inf") << -std::numeric_limits<double>::infinity() << 0.0 << QPoint(-1000000, 300);
        QTest::newRow("NaN") << nan << nan << QPoint(0, 0);
    }
    void valueToPixelBounds()
    {
        QFETCH(double, vx);
        QFETCH(double, vy);
        QFETCH(QPoint, pixel);
        QCOMPARE(valueToPixel(QRect(0, 0, 500, 300), 0, 100, 0, 100, vx, vy), pixel);
        // A range from 5 to 5 has no width to divide by; the result is (0, 0) whatever the value.
        QCOMPARE(valueToPixel(QRect(0, 0, 500, 300), 5, 5, 0, 100, vx, vy), QPoint(0, 0));
        // In a surface of one pixel right() equals left(), so the reverse mapping would divide by
        // zero.
        QCOMPARE(xyview::pixelToValue(QRect(10, 10, 1, 1), 0, 1, 0, 1, {10, 10}), QPointF(0, 0));
    }

    // Values far outside the range paint without overflow.
    void hugeValues()
    {
        Scene s;
        // Replaces Scene's points. (50, 50) is not on the original trace, so red there shows that
        // the lines to the far points were drawn through it.
        s.source.series.insert({0, kY}, line({{1e12f, -1e12f}, {50, 50}, {-1e12f, 1e12f}}));
        s.source.cursorValue = 1e12;
        s.source.valuesAtCursor = {{kY, 1e12}};
        s.frame();
        const QImage image = s.frame();
        QVERIFY(near(image, s.pixel(50, 50), Qt::red));
    }

    void staticTextCacheFlush()
    {
        Scene s;
        // This is the actual check: Qt Test fails the test if the announced message never arrives.
        QTest::ignoreMessage(QtInfoMsg, "Static Text Cache Flush");
        // Ten new labels a frame.
        for (int i = 0; i < 30; ++i) {
            // Successive ranges don't overlap (0.5 to 100.5, then 1000.5 to 1100.5), so x labels
            // don't repeat and the cache keeps growing, by some 300 texts over the 30 frames.
            s.config.getXSeriesConfig(0)->set_displayMin(1000.0 * i + 0.5);
            s.config.getXSeriesConfig(0)->set_displayMax(1000.0 * i + 100.5);
            s.frame();
        }
    }

    // In a window: OpenGL draws and publishes the surface; the software
    // scene graph (of the _software build) gets nothing drawn, no surface
    // and one line in the log, frame after frame.
    void inAWindow()
    {
        // Created before the scene and the window, so it sees whatever they log from the start.
        const vireloop::test::LogCapture log;
        Scene s;
        QQuickView window;
        window.setColor(Qt::white);
        window.resize(kSize);
        s.view.setParentItem(window.contentItem());
        // Connected before the window is shown, so the first published rectangle is counted too.
        QSignalSpy surface(&s.view, &PlotXYView::plottingSurfaceRectChanged);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        if (kSoftwareSceneGraph) {
            QCOMPARE(window.rendererInterface()->graphicsApi(), QSGRendererInterface::Software);
            for (int frame = 0; frame < 3; ++frame) {
                // Asks for another pass of the item, so that the single log line expected below is
                // tested against repeated frames.
                s.view.update();
                QVERIFY(vireloop::test::onlyColor(window.grabWindow(), QRect(QPoint(), kSize), Qt::white));
            }
            QCOMPARE(surface.count(), 0);
            QCOMPARE(s.view.plottingSurfaceRect(), QRect());
            QCOMPARE(log.count(QStringLiteral("Framebuffer plots need an OpenGL scene graph")), 1);
            // The window is destroyed before the scene, so the view is detached while both still
            // exist.
            s.view.setParentItem(nullptr);
            return;
        }
        QCOMPARE(window.rendererInterface()->graphicsApi(), QSGRendererInterface::OpenGL);
        // First the item's rectangle, then the surface inside the axis bands.
        QTRY_VERIFY(s.view.plottingSurfaceRect().x() > 0);
        QVERIFY(surface.count() >= 1);
        const QRect published = surface.last().at(0).toRect();
        // The signal's argument and the property must agree, as a listener may use either.
        QCOMPARE(published, s.view.plottingSurfaceRect());
        QVERIFY(published.x() > 0 && published.width() < kSize.width());
        // The item sits at the window's origin, so this point of the trace needs no further
        // translation.
        const QPoint middle = valueToPixel(published, 0, 100, 0, 100, 75, 25);
        QTRY_VERIFY(near(window.grabWindow(), middle, Qt::red, 2));
        if (!qEnvironmentVariableIsEmpty("VIRELOOP_SCREENSHOTS"))
            window.grabWindow().save(qEnvironmentVariable("VIRELOOP_SCREENSHOTS") + "/plot-xy-view.png");

        // Unlike mouse(), this goes through the window's own event delivery.
        QTest::mouseClick(&window, Qt::LeftButton, {}, QPoint(published.left() + 100, 50));
        QTRY_COMPARE(s.source.cursorCalls.size(), 1);
        // The scene graph may synchronize on a render thread, but the source must still be called
        // on this one.
        QCOMPARE(s.source.cursorCalls.at(0).thread, QThread::currentThread());
        s.view.setParentItem(nullptr);
    }
};

VIRELOOP_TEST_MAIN(TstPlotXYView)
#include "tst_plotxyview.moc"
