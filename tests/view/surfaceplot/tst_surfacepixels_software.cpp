#include <QQuickView>
#include <QStandardItemModel>
#include <QTest>

#include "LogCapture.h"
#include "SoftwareSceneGraph.h"
#include "SurfaceFixture.h"
#include "TestEnvironment.h"
#include "view/surfaceplot/SurfaceGeometry.h"
#include "view/surfaceplot/TableSurfacePlot.h"

using vireloop::test::kNoRhiMessage;
using vireloop::test::onlyColor;

namespace {

constexpr int kSize = 300;
const QRect kWindow(0, 0, kSize, kSize);

using CountingPlot = vireloop::test::CountingRenderers<TableSurfacePlot>;

QPoint at(const TableSurfacePlot& plot, float u, float v, float w)
{
    const SurfacePlotState state = plot.sharedData()->snapshot();
    const QSizeF size = plot.size();
    return surfaceplot::project(surfaceplot::surfaceTransform(state.camera, surfaceplot::aspectRatio(size)), {u, v, w},
                                size)
        .point.toPoint();
}

// A line on a pixel edge may darken either neighbour.
bool darkNear(const QImage& image, QPoint p)
{
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            if (image.pixelColor(p + QPoint(dx, dy)).green() < 100)
                return true;
    return false;
}

} // namespace

// Under the software scene graph the table surface makes no renderer and
// draws no surface, says so once, and its painted overlay still shows the
// table's grid.
class TstSurfacePixelsSoftware : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { vireloop::test::useSoftwareSceneGraph(); }

    // 3 x 3 straight down.
    void overlayWithoutTheSurface()
    {
        const vireloop::test::LogCapture log;
        QStandardItemModel model;
        surfacetest::fillModel(model, {0, 1, 2}, {0, 1, 2}, {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}});
        QQuickView view;
        view.setColor(Qt::white);
        view.resize(kSize, kSize);
        auto* plot = new CountingPlot(view.contentItem());
        plot->setSize({kSize, kSize});
        plot->set_model(&model);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QCOMPARE(view.rendererInterface()->graphicsApi(), QSGRendererInterface::Software);
        plot->reloadFromModel();
        plot->set_elevation(90);

        const QPoint innerLine = at(*plot, 0.25f, 0.5f, 0.0f);
        QTRY_VERIFY(darkNear(view.grabWindow(), innerLine));
        const QImage image = view.grabWindow();
        for (const QPoint& line :
             {at(*plot, 0.25f, 0.0f, 0.0f), at(*plot, 0.5f, 0.75f, 0.0f), at(*plot, 1.0f, 0.75f, 0.0f)})
            QVERIFY(darkNear(image, line));
        // Inside the cells the window, not the surface's colours.
        for (const QPoint& cell : {at(*plot, 0.25f, 0.25f, 0.0f), at(*plot, 0.75f, 0.75f, 0.0f)})
            QCOMPARE(image.pixelColor(cell), QColor(Qt::white));

        // An emptied table: nothing at all.
        model.setRowCount(0);
        plot->reloadFromModel();
        QTRY_VERIFY(onlyColor(view.grabWindow(), kWindow, Qt::white));

        QCOMPARE(CountingPlot::created.load(), 0);
        QCOMPARE(log.count(kNoRhiMessage), 1);
    }
};

VIRELOOP_TEST_MAIN(TstSurfacePixelsSoftware)
#include "tst_surfacepixels_software.moc"
