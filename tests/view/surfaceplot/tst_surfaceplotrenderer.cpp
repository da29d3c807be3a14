#include <QTest>

#include <memory>

#include "NullRhiTarget.h"
#include "SurfaceFixture.h"
#include "TestEnvironment.h"
#include "view/surfaceplot/SurfaceGeometry.h"
#include "view/surfaceplot/SurfacePlotRenderer.h"

using surfacetest::table;

namespace {

SurfaceTable threeByFour(float corner = 0)
{
    return table({0, 10, 20}, {0, 1, 2, 3}, {{corner, 1, 2, 3}, {10, 11, 12, 13}, {20, 21, 22, 23}});
}

// cols x rows with cell values c + r.
SurfaceTable grid(int columns, int rows)
{
    QList<float> headers;
    QList<QList<float>> cells;
    for (int c = 0; c < std::max(columns, rows); ++c)
        headers.append(float(c));
    for (int c = 0; c < columns; ++c) {
        QList<float> column;
        for (int r = 0; r < rows; ++r)
            column.append(float(c + r));
        cells.append(column);
    }
    return table(headers.first(columns), headers.first(rows), cells);
}

constexpr qint64 kMatrix = 64;

} // namespace

// What the renderer sends to the GPU per frame, counted on the null backend.
class TstSurfacePlotRenderer : public QObject
{
    Q_OBJECT

    SurfacePlotSharedData m_shared;
    std::unique_ptr<NullTarget> m_gpu;
    std::unique_ptr<SurfacePlotRenderer> m_renderer;

    void publish(const SurfaceTable& table)
    {
        QMutexLocker lock(&m_shared.mutex);
        m_shared.state.table = table;
    }

    void turn(double degrees)
    {
        QMutexLocker lock(&m_shared.mutex);
        m_shared.state.camera.rotation += degrees;
    }

    void frame()
    {
        m_renderer->synchronizeFrom(m_shared);
        m_gpu->frame(*m_renderer);
    }

private slots:
    void init()
    {
        m_shared.state = {};
        m_gpu = std::make_unique<NullTarget>();
        m_renderer = std::make_unique<SurfacePlotRenderer>();
        m_gpu->initialize(*m_renderer);
    }

    void cleanup()
    {
        m_renderer.reset();
        m_gpu.reset();
    }

    // Turning, tilting and zooming write the 64-byte matrix alone.
    void cameraOnlyFramesUploadTheMatrix()
    {
        publish(threeByFour());
        frame();
        QCOMPARE(m_renderer->drawnVertices(), 18);
        QCOMPARE(m_renderer->uploadedBytes(), kMatrix + 18 * 28);
        turn(10);
        frame();
        QCOMPARE(m_renderer->uploadedBytes(), kMatrix);
        {
            QMutexLocker lock(&m_shared.mutex);
            m_shared.state.camera.zoom = 2;
            m_shared.state.camera.elevation = -60;
        }
        frame();
        QCOMPARE(m_renderer->uploadedBytes(), kMatrix);
        QCOMPARE(m_renderer->drawnVertices(), 18);
    }

    // Equal values published anew rebuild nothing; a changed cell does.
    void dataChangesRebuild()
    {
        publish(threeByFour());
        frame();
        publish(threeByFour());
        frame();
        QCOMPARE(m_renderer->uploadedBytes(), kMatrix);
        publish(threeByFour(-5));
        frame();
        QCOMPARE(m_renderer->uploadedBytes(), kMatrix + 18 * 28);
        SurfaceTable invalid = threeByFour(-5);
        invalid.valid = false;
        publish(invalid);
        frame();
        QCOMPARE(m_renderer->drawnVertices(), 0);
        QCOMPARE(m_renderer->uploadedBytes(), 0);
        publish(threeByFour(-5));
        frame();
        QCOMPARE(m_renderer->uploadedBytes(), kMatrix + 18 * 28);
    }

    // Past 8192 vertices the buffer is replaced by one of twice the need; the
    // vertices go into it once.
    void largerTableGetsANewBuffer()
    {
        publish(grid(2, 2));
        frame();
        const qint64 vertices = surfaceplot::meshVertexCount(100, 50);
        QVERIFY(vertices * 28 > surfaceplot::kInitialVertexBufferBytes);
        publish(grid(100, 50));
        frame();
        QCOMPARE(m_renderer->drawnVertices(), vertices);
        QCOMPARE(m_renderer->uploadedBytes(), kMatrix + vertices * 28);
        turn(1);
        frame();
        QCOMPARE(m_renderer->uploadedBytes(), kMatrix);
        // Smaller again: the buffer stays, the new vertices go in.
        publish(grid(3, 3));
        frame();
        QCOMPARE(m_renderer->uploadedBytes(), kMatrix + surfaceplot::meshVertexCount(3, 3) * 28);
    }

    void nothingBeforeDataOrResources()
    {
        frame();
        QCOMPARE(m_renderer->drawnVertices(), 0);
        QCOMPARE(m_renderer->uploadedBytes(), 0);
        SurfacePlotRenderer uninitialized;
        publish(threeByFour());
        uninitialized.synchronizeFrom(m_shared);
        m_gpu->frame(uninitialized);
        QCOMPARE(uninitialized.drawnVertices(), 0);
    }

    // A new QRhi: everything is made anew and the vertices uploaded again.
    void newRhiRebuildsResources()
    {
        publish(threeByFour());
        frame();
        auto other = std::make_unique<NullTarget>();
        other->initialize(*m_renderer);
        m_renderer->synchronizeFrom(m_shared);
        other->frame(*m_renderer);
        QCOMPARE(m_renderer->uploadedBytes(), kMatrix + 18 * 28);
        // Its resources go before the old QRhi does.
        m_renderer.reset();
        other.reset();
    }
};

VIRELOOP_TEST_MAIN(TstSurfacePlotRenderer)
#include "tst_surfaceplotrenderer.moc"
