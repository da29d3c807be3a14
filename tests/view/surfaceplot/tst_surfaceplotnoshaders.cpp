#include <QTest>

#include "NullRhiTarget.h"
#include "SurfaceFixture.h"
#include "TestEnvironment.h"

// Built without the shader packs: the renderer says so once per QRhi and
// only clears, never drawing with the pipeline that could not be made.
class TstSurfacePlotNoShaders : public QObject
{
    Q_OBJECT

private slots:
    void missingShadersOnlyClear()
    {
        SurfacePlotSharedData shared;
        shared.state.table = surfacetest::table({0, 1}, {0, 1}, {{1, 2}, {3, 4}});
        NullTarget gpu;
        SurfacePlotRenderer renderer;
        QTest::ignoreMessage(QtCriticalMsg, "TableSurfacePlot: failed to load shader :/shaders/surfaceplot.vert.qsb");
        QTest::ignoreMessage(QtCriticalMsg, "TableSurfacePlot: failed to load shader :/shaders/surfaceplot.frag.qsb");
        gpu.initialize(renderer);
        for (int i = 0; i < 3; ++i) {
            renderer.synchronizeFrom(shared);
            gpu.frame(renderer);
            QCOMPARE(renderer.drawnVertices(), 0);
            QCOMPARE(renderer.uploadedBytes(), 0);
        }
        // Initializing again on the same QRhi repeats nothing.
        gpu.initialize(renderer);
    }
};

VIRELOOP_TEST_MAIN(TstSurfacePlotNoShaders)
#include "tst_surfaceplotnoshaders.moc"
