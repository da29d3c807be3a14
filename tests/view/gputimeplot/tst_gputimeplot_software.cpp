/*
 * Runs a time plot through its life in a window without RHI rendering and checks that the window
 * stays blank. The plot gets data, colours and a presenter before the window is shown; then
 * samples are added, the presenter is paused at a cursor and finally destroyed, with a grab after
 * each step. A renderer counter and a log capture span the whole run and are read at the end.
 */
#include <QQuickView>
#include <QTest>

#include <memory>

#include "LogCapture.h"
#include "PlotFixture.h"
#include "SoftwareSceneGraph.h"
#include "TestEnvironment.h"
#include "view/gpuplot/GpuTimePlot.h"

using vireloop::test::kNoRhiMessage;
using vireloop::test::onlyColor;

namespace {

constexpr KorvanId::Raw kA = 101;
constexpr KorvanId::Raw kB = 102;
const QRect kWindow(0, 0, 400, 200);

using CountingPlot = vireloop::test::CountingRenderers<GpuTimePlot>;

} // namespace

// Under the software scene graph the time plot follows its presenter like
// anywhere else but makes no renderer, draws nothing and says so once.
class TstGpuTimePlotSoftware : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before the test, because Qt Quick settles on its scene graph backend when the
    // first window is set up.
    void initTestCase() { vireloop::test::useSoftwareSceneGraph(); }

    void drawsNothingAndSaysSoOnce()
    {
        const vireloop::test::LogCapture log;
        // Held by pointer so that the presenter can be destroyed while the plot lives on.
        auto data = std::make_unique<PlotFixture>();
        data->log(0, 10000, 100, {{kA, PlotFixture::constant(25)}, {kB, PlotFixture::constant(75)}});
        QQuickView view;
        // White differs from the plot's black background, so even a plot that drew only its
        // background would show in the grabs.
        view.setColor(Qt::white);
        view.resize(kWindow.size());
        auto* plot = new CountingPlot(view.contentItem());
        plot->setSize(kWindow.size());
        plot->set_backgroundColor(Qt::black);
        plot->set_gridlineColor(Qt::gray);
        plot->set_plottedIds({kA, kB});
        plot->set_plottedColors({Qt::red, Qt::green});
        plot->set_presenter(&data->presenter);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QCOMPARE(view.rendererInterface()->graphicsApi(), QSGRendererInterface::Software);
        QVERIFY(onlyColor(view.grabWindow(), kWindow, Qt::white));

        // New data, then paused at a cursor, then the presenter gone.
        data->log(10100, 12000, 100, {{kA, PlotFixture::constant(30)}});
        QVERIFY(onlyColor(view.grabWindow(), kWindow, Qt::white));
        data->presenter.setCursorFromTimeValue(PlotDataSource::INDEX_REALTIME_FIXED_WINDOW, 7500);
        QVERIFY(data->presenter.paused());
        QVERIFY(onlyColor(view.grabWindow(), kWindow, Qt::white));
        data.reset();
        // The plot has to drop its pointer by itself when the presenter dies, or the next update
        // would use a dangling one.
        QCOMPARE(plot->presenter(), nullptr);
        plot->update();
        QVERIFY(onlyColor(view.grabWindow(), kWindow, Qt::white));

        QCOMPARE(CountingPlot::created.load(), 0);
        QCOMPARE(log.count(kNoRhiMessage), 1);
    }
};

VIRELOOP_TEST_MAIN(TstGpuTimePlotSoftware)
#include "tst_gputimeplot_software.moc"
