/*
 * Renders the XY plot item in a window of 400 by 200 pixels and judges it by the colours in
 * grabbed images. init() builds a new view and plot with fixed axes of 0 .. 10 and 0 .. 100, and
 * each test logs samples into its own PlotFixture, sets the channels and hands over the presenter
 * last. A frame arrives some time after that, so a test first retries one telling pixel until it
 * shows, then takes a single image for the remaining checks. columnOf() and rowOf() turn axis
 * values into the pixels to look at.
 */
#include <QQuickView>
#include <QSGRendererInterface>
#include <QTest>

#include <cmath>
#include <memory>

#include "../gputimeplot/PlotFixture.h"
#include "TestEnvironment.h"
#include "view/gpuplot/GpuXyPlot.h"

namespace {

// The pixel positions worked out in the tests depend on this size: tenths of the axes fall every
// 40 columns and every 20 rows.
constexpr int kWidth = 400;
constexpr int kHeight = 200;
constexpr KorvanId::Raw kX = 301;
constexpr KorvanId::Raw kA = 302;
const QColor kBackground(0, 0, 64);
const QColor kGrid(128, 128, 128);
const QColor kCursor(255, 255, 0);

// Looks for an exact colour in the square around a pixel, 3 by 3 at the default radius, so a line
// may land one pixel beside the computed place. The square has to stay inside the image, which is
// why callers keep at least the radius away from the edges.
bool colorNear(const QImage& image, int x, int y, const QColor& color, int radius = 1)
{
    for (int dy = -radius; dy <= radius; ++dy)
        for (int dx = -radius; dx <= radius; ++dx)
            if (image.pixelColor(x + dx, y + dy) == color)
                return true;
    return false;
}

// Pixel of an x in 0 .. 10 and a value in 0 .. 100.
int columnOf(double x, double low = 0, double high = 10)
{
    return int((x - low) / (high - low) * kWidth);
}
// Image rows count downwards while values grow upwards, hence the subtraction from the height: 45
// gives 200 - 90 = row 110.
int rowOf(double value, double low = 0, double high = 100)
{
    return int(kHeight - (value - low) / (high - low) * kHeight);
}

// Accepts blended red as well as pure red, for dots whose pixels need not have the exact trace
// colour. White and the grey of the grid fail on their green part.
bool reddish(const QColor& c)
{
    return c.red() > 100 && c.green() < 60;
}

} // namespace

class TstGpuXyPlot : public QObject
{
    Q_OBJECT

    std::unique_ptr<QQuickView> m_view;
    // Child of the view's content item and deleted with it, so this pointer is good only between
    // init() and cleanup().
    GpuXyPlot* m_plot = nullptr;

    QImage grab() { return m_view->grabWindow(); }

private slots:
    void init()
    {
        m_view = std::make_unique<QQuickView>();
        m_view->resize(kWidth, kHeight);
        m_plot = new GpuXyPlot(m_view->contentItem());
        m_plot->setSize({kWidth, kHeight});
        m_plot->set_backgroundColor(kBackground);
        m_plot->set_gridlineColor(kGrid);
        // Only the upper ends are set. columnOf() and rowOf() take the lower ends as 0, so they
        // rely on the plot's defaults for those.
        m_plot->set_xValueMax(10);
        m_plot->set_valueMax(100);
        m_plot->set_autoscaleIndex(-1);
        m_plot->set_connectPoints(true);
        m_view->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_view.get()));
        if (!QSGRendererInterface::isApiRhiBased(m_view->rendererInterface()->graphicsApi()))
            QSKIP("The scene graph is not RHI-based here (software backend): no GPU pixels to check.");
    }

    void cleanup()
    {
        // The test's PlotFixture is a local and is already gone here, so the plot outlives its
        // presenter for a moment in every test that sets one.
        m_view.reset();
        m_plot = nullptr;
    }

    // Without an x channel only the grid: tenths of 0 .. 10 and 0 .. 100.
    void gridWithoutXChannel()
    {
        PlotFixture data;
        data.log(0, 10000, 100, {{kA, PlotFixture::constant(45)}});
        m_plot->set_plottedIds({kA});
        m_plot->set_plottedColors({Qt::red});
        m_plot->set_presenter(&data.presenter);
        // Row 30 lies midway between the horizontal lines at rows 20 and 40, so grid colour found
        // here can come only from the vertical line at column 40.
        QTRY_VERIFY(colorNear(grab(), columnOf(1), 30, kGrid));
        const QImage image = grab();
        for (int i = 1; i <= 9; ++i) {
            QVERIFY2(colorNear(image, columnOf(i), 30, kGrid), qPrintable(QString("x line %1").arg(i)));
            QVERIFY2(colorNear(image, 30, rowOf(10 * i), kGrid), qPrintable(QString("value line %1").arg(i)));
        }
        // Row 110 is where A = 45 would run if it were drawn without an x channel. Every seventh
        // column is enough to catch a horizontal trace.
        for (int x = 0; x < kWidth; x += 7)
            QVERIFY(!reddish(image.pixelColor(x, rowOf(45))));
        // Centre of a grid cell: columns 40 and 80, rows 20 and 40 enclose it.
        QCOMPARE(image.pixelColor(60, 30), kBackground);
    }

    // x logged throughout, A from 3 s on, A = 10 x: every trace pixel lies
    // on the diagonal (pairs by position would start A at x = 0).
    void pairsAcrossAGap()
    {
        PlotFixture data;
        const auto x = [](qint64 t) { return double(t) / 1000.0; };
        const auto a = [](qint64 t) { return double(t) / 100.0; };
        data.log(0, 2900, 100, {{kX, x}});
        data.log(3000, 9900, 100, {{kX, x}, {kA, a}});
        // The presenter is set after the channels, as in the other tests here.
        m_plot->set_xChannelId(kX);
        m_plot->set_plottedIds({kA});
        m_plot->set_plottedColors({Qt::red});
        m_plot->set_presenter(&data.presenter);
        // x = 4 and A = 40 meet at column 160, row 120, a point that exists only once the trace is
        // drawn.
        QTRY_VERIFY(colorNear(grab(), columnOf(4), rowOf(40), Qt::red));
        const QImage image = grab();
        int onTrace = 0;
        for (int py = 2; py < kHeight - 2; ++py) {
            for (int px = 2; px < kWidth - 2; ++px) {
                // Only pure red counts as trace; blended edge pixels are passed over.
                if (image.pixelColor(px, py) != QColor(Qt::red))
                    continue;
                ++onTrace;
                // The diagonal from (0, 0) to (10, 100), pixel (2 py = 400 - px).
                QVERIFY2(std::abs((kHeight - py) * 2 - px) <= 6, qPrintable(QString("%1,%2").arg(px).arg(py)));
            }
        }
        // Without this the loop above would also pass on an image with no red pixel at all.
        QVERIFY(onTrace > 100);
        if (!qEnvironmentVariableIsEmpty("VIRELOOP_SCREENSHOTS"))
            image.save(qEnvironmentVariable("VIRELOOP_SCREENSHOTS") + "/gpu-xy-plot.png");
        QVERIFY(colorNear(image, columnOf(8), rowOf(80), Qt::red));
    }

    // Unconnected points are round dots: coloured centre, fainter rim,
    // background 5 px away; grid lines stay.
    void dots()
    {
        PlotFixture data;
        // Each call logs one sample, as start and end time are equal. The dots land at column 100,
        // row 110 and column 300, row 50, both clear of the grid lines.
        data.log(0, 0, 100, {{kX, PlotFixture::constant(2.5)}, {kA, PlotFixture::constant(45)}});
        data.log(100, 100, 100, {{kX, PlotFixture::constant(7.5)}, {kA, PlotFixture::constant(75)}});
        m_plot->set_xChannelId(kX);
        m_plot->set_plottedIds({kA});
        m_plot->set_plottedColors({Qt::red});
        m_plot->set_connectPoints(false);
        m_plot->set_presenter(&data.presenter);
        const int cx = columnOf(2.5);
        const int cy = rowOf(45);
        QTRY_VERIFY(reddish(grab().pixelColor(cx, cy)));
        const QImage image = grab();
        const QColor centre = image.pixelColor(cx, cy);
        const QColor rim = image.pixelColor(cx + 2, cy);
        QVERIFY2(centre.red() > rim.red(), qPrintable(QString("%1 %2").arg(centre.red()).arg(rim.red())));
        QVERIFY(rim.red() > kBackground.red());
        for (auto [dx, dy] : {std::pair{5, 0}, {-5, 0}, {0, 5}, {0, -5}, {4, 4}})
            QCOMPARE(image.pixelColor(cx + dx, cy + dy), kBackground);
        // (5.5, 63) in the check below is on the straight line between the two points: 45 + 30 * 3
        // / 5 = 63. A connecting line would colour that pixel.
        QVERIFY(reddish(image.pixelColor(columnOf(7.5), rowOf(75))));
        // Nothing joins the two dots.
        QCOMPARE(image.pixelColor(columnOf(5.5), rowOf(63)), kBackground);
        QVERIFY(colorNear(image, columnOf(1), 30, kGrid));
    }

    void cursorLineWhilePaused()
    {
        PlotFixture data;
        data.log(0, 10000, 1000, {{kX, [](qint64 t) { return double(t) / 1000.0; }}, {kA, PlotFixture::constant(30)}});
        m_plot->set_xChannelId(kX);
        m_plot->set_plottedIds({kA});
        m_plot->set_presenter(&data.presenter);
        // No colours were set, so the trace comes out white.
        QTRY_VERIFY(colorNear(grab(), columnOf(5.5), rowOf(30), Qt::white));
        for (int x = 0; x < kWidth; ++x)
            QVERIFY(grab().pixelColor(x, 10) != kCursor);

        // Samples are 1 s apart, so 6900 ms picks the one at 7 s, where x is 7. Setting the cursor
        // also pauses the presenter.
        data.presenter.setCursorFromTimeValue(PlotDataSource::INDEX_REALTIME_FIXED_WINDOW, 6900);
        QTRY_VERIFY(colorNear(grab(), columnOf(7), 100, kCursor));
        const QImage image = grab();
        // The line spans the full height; 2 and kHeight - 2 keep the searched square inside the
        // image.
        for (int y : {2, 50, 150, kHeight - 2})
            QVERIFY(colorNear(image, columnOf(7), y, kCursor));
        // Still drawn with rendering "disabled": the flag is only announced.
        m_plot->set_disableRendering(true);
        m_plot->update();
        data.presenter.setCursorFromTimeValue(PlotDataSource::INDEX_REALTIME_FIXED_WINDOW, 3100);
        QTRY_VERIFY(colorNear(grab(), columnOf(3), 100, kCursor));
    }

    // Ranges 0 .. 0 on both axes still show the grid.
    void rangesOfNoWidthShowTheGrid()
    {
        PlotFixture data;
        data.log(0, 1000, 100, {{kX, PlotFixture::constant(0)}, {kA, PlotFixture::constant(0)}});
        m_plot->set_xValueMax(0);
        m_plot->set_valueMax(0);
        m_plot->set_xChannelId(kX);
        m_plot->set_plottedIds({kA});
        m_plot->set_plottedColors({Qt::red});
        m_plot->set_presenter(&data.presenter);
        // The range has no width to compute columns from, so the grid is looked for at plain
        // tenths of the window: column 40, then row 20 and column 120.
        QTRY_VERIFY(colorNear(grab(), kWidth / 10, 30, kGrid));
        const QImage image = grab();
        QVERIFY(colorNear(image, 30, kHeight / 10, kGrid));
        QVERIFY(colorNear(image, kWidth * 3 / 10, 170, kGrid));
    }
};

VIRELOOP_TEST_MAIN(TstGpuXyPlot)
#include "tst_gpuxyplot.moc"
