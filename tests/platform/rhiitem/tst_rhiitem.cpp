/*
 * Tests RhiItem through the pixels of grabbed windows and through counts of living renderers. Two
 * small items each create their own renderer: one only clears its target to a colour, the other
 * draws a single point. The tests show an item, change its size, colour, blending or window, and
 * wait until the grabbed picture or the count follows. Pixel checks need a window that is exposed
 * and a scene graph based on RHI, so each test skips itself on the software backend.
 */
#include <QQuickView>
#include <QSGRendererInterface>
#include <QTest>

#include <atomic>
#include <memory>

#include <QtGui/private/qshader_p.h>

#include "TestEnvironment.h"
#include "platform/RhiItem.h"

namespace {

// Atomic because the scene graph may create, run and destroy renderers on a thread of its own
// while the test reads the counts. They are shared by all tests here, so a test that expects an
// exact count relies on earlier renderers being gone.
std::atomic<int> g_liveRenderers{0};
std::atomic<int> g_initializeCalls{0};

// Clears its target to the item's colour; counts its life.
class ClearRenderer : public RhiItemRenderer
{
public:
    ClearRenderer() { ++g_liveRenderers; }
    ~ClearRenderer() override { --g_liveRenderers; }

    void initialize(QRhiCommandBuffer*) override
    {
        ++g_initializeCalls;
        m_targetSize = renderTarget()->pixelSize();
    }
    // Reads the colour by property name, so no cast to the item's type is needed, and keeps a copy
    // so that render() does not touch the item.
    void synchronize(RhiItem* item) override { m_color = item->property("color").value<QColor>(); }
    void render(QRhiCommandBuffer* cb) override
    {
        // A pass without a draw call is enough: beginning it clears the whole target to the
        // colour.
        cb->beginPass(renderTarget(), m_color, {1.0f, 0});
        cb->endPass();
    }

    QSize m_targetSize;
    QColor m_color;
};

class ClearItem : public RhiItem
{
    Q_OBJECT
    Q_PROPERTY(QColor color MEMBER m_color)

public:
    // Writing this member directly sends no signal and asks for no frame, so the test calls
    // update() after changing it.
    QColor m_color = Qt::red;

protected:
    RhiItemRenderer* createRenderer() override { return new ClearRenderer; }
};

// One 9-pixel point sprite in the middle, on a transparent clear.
class PointRenderer : public RhiItemRenderer
{
public:
    void initialize(QRhiCommandBuffer*) override
    {
        // initialize can run more than once for a renderer, so the buffer and pipeline are built
        // only the first time.
        if (m_pipeline)
            return;
        m_pointSizeSupported = rhi()->isFeatureSupported(QRhi::VertexShaderPointSize);
        m_vertices.reset(rhi()->newBuffer(QRhiBuffer::Immutable, QRhiBuffer::VertexBuffer, 2 * sizeof(float)));
        m_vertices->create();
        // The shaders bind no resources, but the pipeline still needs a bindings object, so an
        // empty one is made.
        m_bindings.reset(rhi()->newShaderResourceBindings());
        m_bindings->create();
        m_pipeline.reset(rhi()->newGraphicsPipeline());
        m_pipeline->setShaderStages(
            {{QRhiShaderStage::Vertex, loadShader(":/test/point.vert.qsb", "Failed to load shader")},
             {QRhiShaderStage::Fragment, loadShader(":/test/point.frag.qsb", "Failed to load shader")}});
        QRhiVertexInputLayout layout;
        // One vertex is two floats, 8 bytes, read as a position at offset 0.
        layout.setBindings({QRhiVertexInputBinding(2 * sizeof(float))});
        layout.setAttributes({QRhiVertexInputAttribute(0, 0, QRhiVertexInputAttribute::Float2, 0)});
        m_pipeline->setVertexInputLayout(layout);
        m_pipeline->setTopology(QRhiGraphicsPipeline::Points);
        m_pipeline->setShaderResourceBindings(m_bindings.get());
        m_pipeline->setRenderPassDescriptor(renderTarget()->renderPassDescriptor());
        QVERIFY(m_pipeline->create());
        // A new buffer has no contents yet; render() fills it on its first pass.
        m_uploaded = false;
    }
    void synchronize(RhiItem*) override {}
    void render(QRhiCommandBuffer* cb) override
    {
        // Taken for each frame and handed to beginPass even when it holds no upload, so that no
        // batch is left unsubmitted.
        QRhiResourceUpdateBatch* batch = rhi()->nextResourceUpdateBatch();
        if (!m_uploaded) {
            // The origin of clip space is the middle of the target, pixel (30, 30) for the 60 by
            // 60 item in the test.
            static const float centre[2] = {0.0f, 0.0f};
            batch->uploadStaticBuffer(m_vertices.get(), centre);
            m_uploaded = true;
        }
        cb->beginPass(renderTarget(), Qt::transparent, {1.0f, 0}, batch);
        cb->setGraphicsPipeline(m_pipeline.get());
        const QSize size = renderTarget()->pixelSize();
        cb->setViewport({0, 0, float(size.width()), float(size.height())});
        cb->setShaderResources();
        const QRhiCommandBuffer::VertexInput input(m_vertices.get(), 0);
        cb->setVertexInput(0, 1, &input);
        cb->draw(1);
        cb->endPass();
    }

    // Static so that the test can read it without reaching the renderer, and atomic because
    // another thread may write it.
    static inline std::atomic<bool> m_pointSizeSupported{false};

private:
    // Members are destroyed in reverse order, so the pipeline goes before the bindings and the
    // buffer it was used with.
    std::unique_ptr<QRhiBuffer> m_vertices;
    std::unique_ptr<QRhiShaderResourceBindings> m_bindings;
    std::unique_ptr<QRhiGraphicsPipeline> m_pipeline;
    bool m_uploaded = false;
};

class PointItem : public RhiItem
{
    Q_OBJECT

protected:
    RhiItemRenderer* createRenderer() override { return new PointRenderer; }
};

} // namespace

class TstRhiItem : public QObject
{
    Q_OBJECT

    bool rhiBased(QQuickWindow& window)
    {
        return QSGRendererInterface::isApiRhiBased(window.rendererInterface()->graphicsApi());
    }

private slots:
    void drawsResizesAndReleases()
    {
        auto view = std::make_unique<QQuickView>();
        view->resize(200, 100);
        auto* item = new ClearItem;
        item->setSize({100, 50});
        // The QObject parent owns the item, while the visual parent on the next line is what gets
        // it drawn.
        item->setParent(view.get());
        item->setParentItem(view->contentItem());
        view->show();
        QVERIFY(QTest::qWaitForWindowExposed(view.get()));
        if (!rhiBased(*view))
            QSKIP("The scene graph is not RHI-based here (software backend): no GPU pixels to check.");
        // Retried, because the first frames may not show the item yet. (10, 10) lies inside the
        // 100 by 50 item, and (150, 80) below lies outside and shows the window's white.
        QTRY_COMPARE(view->grabWindow().pixelColor(10, 10), QColor(Qt::red));
        QCOMPARE(view->grabWindow().pixelColor(150, 80), QColor(Qt::white));
        QCOMPARE(g_liveRenderers.load(), 1);

        const int initsBefore = g_initializeCalls.load();
        // The pixel (170, 80) checked below is outside the old size and inside the new one, so
        // blue there proves both the resize and the new colour.
        item->setSize({180, 90});
        item->m_color = Qt::blue;
        item->update();
        QTRY_COMPARE(view->grabWindow().pixelColor(170, 80), QColor(Qt::blue));
        QVERIFY(g_initializeCalls.load() > initsBefore);

        // A zero-sized item drops its node and renderer.
        item->setSize({0, 0});
        QTRY_COMPARE(g_liveRenderers.load(), 0);
        item->setSize({50, 50});
        // The colour lives in the item, so the renderer created anew gets blue again without the
        // test setting it.
        QTRY_COMPARE(view->grabWindow().pixelColor(10, 10), QColor(Qt::blue));

        delete item;
        // The renderer may outlive the item until the scene graph lets go of it, hence the retry.
        QTRY_COMPARE(g_liveRenderers.load(), 0);
    }

    // Points take their size from the vertex shader; the texture is opaque
    // unless alpha blending is asked for.
    void pointSizeAndAlphaBlending()
    {
        QQuickView view;
        view.setColor(Qt::white);
        view.resize(120, 120);
        auto* item = new PointItem;
        item->setSize({60, 60});
        item->setParent(&view);
        item->setParentItem(view.contentItem());
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        if (!rhiBased(view))
            QSKIP("The scene graph is not RHI-based here (software backend).");
        QTRY_COMPARE(view.grabWindow().pixelColor(30, 30), QColor(Qt::green));
        QVERIFY(PointRenderer::m_pointSizeSupported);
        QImage image = view.grabWindow();
        // These points lie 3 pixels from the centre, inside a 9-pixel sprite that reaches about 4
        // to each side. A point of the default size of one pixel would miss them.
        for (const QPoint p : {QPoint(27, 27), QPoint(33, 33), QPoint(27, 33)})
            QCOMPARE(image.pixelColor(p), QColor(Qt::green));
        // Ten pixels from the centre is outside the sprite but inside the item. The clear is
        // transparent black, and drawn without blending it shows as black; with blending on, the
        // white window shows through.
        QCOMPARE(image.pixelColor(40, 30), QColor(Qt::black));

        item->setAlphaBlending(true);
        QTRY_COMPARE(view.grabWindow().pixelColor(40, 30), QColor(Qt::white));
        QCOMPARE(view.grabWindow().pixelColor(33, 33), QColor(Qt::green));
    }

    void movesBetweenWindows()
    {
        auto first = std::make_unique<QQuickView>();
        auto second = std::make_unique<QQuickView>();
        for (QQuickView* v : {first.get(), second.get()}) {
            v->resize(120, 120);
            v->show();
            QVERIFY(QTest::qWaitForWindowExposed(v));
        }
        if (!rhiBased(*first))
            QSKIP("The scene graph is not RHI-based here (software backend).");
        // Without a QObject parent the item is not deleted along with the first window. It is
        // declared after both windows, so a check that fails early still destroys it before them.
        auto item = std::make_unique<ClearItem>();
        item->setSize({60, 60});
        item->setParentItem(first->contentItem());
        QTRY_COMPARE(first->grabWindow().pixelColor(5, 5), QColor(Qt::red));
        item->setParentItem(second->contentItem());
        QTRY_COMPARE(second->grabWindow().pixelColor(5, 5), QColor(Qt::red));
        // The item's picture in the second window must not depend on anything the first one owned.
        first.reset();
        QCOMPARE(second->grabWindow().pixelColor(5, 5), QColor(Qt::red));
        item.reset();
        second.reset();
        QTRY_COMPARE(g_liveRenderers.load(), 0);
    }
};

VIRELOOP_TEST_MAIN(TstRhiItem)
#include "tst_rhiitem.moc"
