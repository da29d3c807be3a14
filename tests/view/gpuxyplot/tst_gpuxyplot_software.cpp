/*
 * Runs the XY plot under Qt's software scene graph, where it has to stay blank. The one test gives
 * the plot a black background, a trace and a presenter in a white window, then grabs the window
 * three times: while showing data, with the cursor set, and after the presenter is destroyed. Each
 * grab must be plain white, no renderer may have been created, and the log must hold the notice
 * once.
 */
#include <QQuickView>
#include <QTest>

#include <memory>

#include "../gputimeplot/PlotFixture.h"
#include "LogCapture.h"
#include "SoftwareSceneGraph.h"
#include "TestEnvironment.h"
#include "view/gpuplot/GpuXyPlot.h"

using vireloop::test::kNoRhiMessage;
using vireloop::test::onlyColor;

namespace {

constexpr KorvanId::Raw kX = 301;
constexpr KorvanId::Raw kA = 302;
const QRect kWindow(0, 0, 400, 200);

using CountingPlot = vireloop::test::CountingRenderers<GpuXyPlot>;

} // namespace

// Under the software scene graph the XY plot follows its presenter like
// anywhere else but makes no renderer, draws nothing and says so once.
class TstGpuXyPlotSoftware : public QObject
{
    Q_OBJECT

private slots:
    // Has to run before the first window is made, because Qt settles the scene graph backend then.
    void initTestCase() { vireloop::test::useSoftwareSceneGraph(); }

    void drawsNothingAndSaysSoOnce()
    {
        const vireloop::test::LogCapture log;
        // On the heap so that the test can destroy the presenter while the plot is still alive.
        auto data = std::make_unique<PlotFixture>();
        const auto x = [](qint64 t) { return double(t) / 1000.0; };
        data->log(0, 10000, 100, {{kX, x}, {kA, PlotFixture::constant(45)}});
        QQuickView view;
        // White against the plot's black background: if the plot drew even its background, the
        // grab would not be all white.
        view.setColor(Qt::white);
        view.resize(kWindow.size());
        auto* plot = new CountingPlot(view.contentItem());
        plot->setSize(kWindow.size());
        plot->set_backgroundColor(Qt::black);
        plot->set_gridlineColor(Qt::gray);
        plot->set_xValueMax(10);
        plot->set_valueMax(100);
        plot->set_xChannelId(kX);
        plot->set_plottedIds({kA});
        plot->set_plottedColors({Qt::red});
        plot->set_presenter(&data->presenter);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QCOMPARE(view.rendererInterface()->graphicsApi(), QSGRendererInterface::Software);
        QVERIFY(onlyColor(view.grabWindow(), kWindow, Qt::white));

        // Paused at a cursor, then the presenter gone.
        data->presenter.setCursorFromTimeValue(PlotDataSource::INDEX_REALTIME_FIXED_WINDOW, 6900);
        QVERIFY(data->presenter.paused());
        QVERIFY(onlyColor(view.grabWindow(), kWindow, Qt::white));
        // The plot must drop its pointer by itself when the presenter dies; the update() after it
        // would otherwise work on a dead object.
        data.reset();
        QCOMPARE(plot->presenter(), nullptr);
        plot->update();
        QVERIFY(onlyColor(view.grabWindow(), kWindow, Qt::white));

        // Counted after all three grabs, so neither the later frames nor the explicit update()
        // made a renderer or repeated the message.
        QCOMPARE(CountingPlot::created.load(), 0);
        QCOMPARE(log.count(kNoRhiMessage), 1);
    }
};

VIRELOOP_TEST_MAIN(TstGpuXyPlotSoftware)
#include "tst_gpuxyplot_software.moc"
