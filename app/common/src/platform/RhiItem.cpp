/*
 * Lets a renderer draw into an offscreen texture and shows that texture as a rectangle in the Qt
 * Quick scene. During a paint node update the item creates its node if needed and calls sync(),
 * which sizes the target and hands the item's state to the renderer; before the scene is drawn,
 * preprocess() records the renderer's commands into the current frame. The renderer reaches the
 * target through a back pointer to the node, set right after its creation. Its update requests
 * travel back to the GUI thread, where they schedule the item's next paint node update.
 */
#include "RhiItem.h"

#include <QFile>
#include <QPointer>
#include <QQuickWindow>
#include <QSGSimpleTextureNode>
#include <QtDebug>

#include <QtQuick/private/qquickitem_p.h>
#include <QtQuick/private/qsgdefaultrendercontext_p.h>
#include <QtQuick/private/qsgplaintexture_p.h>

#include <memory>

// The scene-graph node of an RhiItem: owns the renderer and the render
// target, lives on the render thread.
class RhiItemNode : public QSGSimpleTextureNode
{
public:
    RhiItemNode(RhiItem* item, QSGDefaultRenderContext* context)
        : m_item(item)
        , m_guardedItem(item)
        , m_window(item->window())
        , m_context(context)
        , m_rhi(context->rhi())
    {
        // Without this flag the scene graph would not call preprocess().
        setFlag(QSGNode::UsePreprocess, true);
        // Where the framebuffer's y axis points up, the rendered texture is upside down for the
        // scene graph, hence the mirroring.
        setTextureCoordinatesTransform(m_rhi->isYUpInFramebuffer() ? QSGSimpleTextureNode::MirrorVertically
                                                                   : QSGSimpleTextureNode::NoTransform);
        // The wrapper texture belongs to m_textureWrapper; a node that owned it too would free it
        // twice.
        setOwnsTexture(false);
        // Both values are remembered before the first change, so that applyAlphaBlending() can
        // restore them.
        m_opaqueMaterial = opaqueMaterial();
        m_materialBlends = material()->flags().testFlag(QSGMaterial::Blending);
    }

    ~RhiItemNode() override
    {
        // The renderer's resources go before the target it draws into.
        m_renderer.reset();
        releaseTarget();
        m_renderPass.reset();
    }

    // Render thread, GUI thread blocked.
    void sync()
    {
        const qreal dpr = m_item->window()->effectiveDevicePixelRatio();
        // The item's size is in logical units: 200 x 100 at a ratio of 1.5 gives a target of 300 x
        // 150 pixels.
        const QSize pixelSize = (m_item->size() * dpr).toSize();
        if (!m_renderer) {
            m_renderer.reset(m_item->createRenderer());
            m_renderer->m_node = this;
        }
        if (pixelSize != m_pixelSize || !m_texture)
            rebuildTarget(pixelSize);
        if (!m_renderTarget)
            return;
        applyAlphaBlending(m_item->alphaBlending());
        setRect(0, 0, m_item->width(), m_item->height());
        m_renderer->synchronize(m_item);
    }

    void preprocess() override
    {
        if (!m_renderer || !m_renderTarget)
            return;
        QRhiCommandBuffer* cb = m_context->currentFrameCommandBuffer();
        if (!cb)
            return;
        // Initialization waits until here because it needs the command buffer of a frame being
        // recorded. It runs again after each successful rebuild of the target, so a renderer's
        // initialize() has to cope with repeated calls.
        if (m_needsInitialize) {
            m_renderer->initialize(cb);
            m_needsInitialize = false;
        }
        m_renderer->render(cb);
        markDirty(QSGNode::DirtyMaterial);
    }

    // Any thread; the item is updated on the GUI thread if it still exists.
    void requestUpdate()
    {
        // The queued call runs on the window's thread; the guarded pointer turns it into a no-op
        // when the item has gone by then.
        QMetaObject::invokeMethod(
            m_window,
            [item = m_guardedItem] {
                if (item)
                    item->update();
            },
            Qt::QueuedConnection);
    }

    bool hasTarget() const { return m_renderTarget != nullptr; }
    QRhi* rhi() const { return m_rhi; }
    QRhiTexture* colorTexture() const { return m_texture.get(); }
    QRhiRenderBuffer* depthStencilBuffer() const { return m_depthStencil.get(); }
    QRhiRenderTarget* renderTarget() const { return m_renderTarget.get(); }

private:
    // The node draws with its opaque material whenever it is fully opaque,
    // whatever the texture holds; blending needs the blending material alone.
    void applyAlphaBlending(bool blend)
    {
        m_textureWrapper->setHasAlphaChannel(blend);
        // Without an opaque material the node uses its blending material even at full opacity.
        QSGMaterial* wanted = blend ? nullptr : m_opaqueMaterial;
        if (opaqueMaterial() != wanted) {
            setOpaqueMaterial(wanted);
            material()->setFlag(QSGMaterial::Blending, blend || m_materialBlends);
            markDirty(QSGNode::DirtyMaterial);
        }
    }

    // The render pass descriptor outlives the target: pipelines that the
    // renderer made with it stay valid across resizes.
    void releaseTarget()
    {
        // The target goes first, since it refers to the buffers released after it.
        m_renderTarget.reset();
        m_depthStencil.reset();
        m_texture.reset();
    }

    void rebuildTarget(const QSize& pixelSize)
    {
        releaseTarget();
        m_pixelSize = pixelSize;
        m_texture.reset(m_rhi->newTexture(QRhiTexture::RGBA8, pixelSize, 1, QRhiTexture::RenderTarget));
        m_depthStencil.reset(m_rhi->newRenderBuffer(QRhiRenderBuffer::DepthStencil, pixelSize, 1));
        // The size can be empty although updatePaintNode() let the item pass: a width of 0.2 at a
        // ratio of 1 rounds to 0 pixels.
        if (pixelSize.isEmpty() || !m_texture->create() || !m_depthStencil->create()) {
            qCritical() << "Failed to create the render target of" << m_item;
            m_texture.reset();
            m_depthStencil.reset();
            return;
        }
        QRhiTextureRenderTargetDescription description{QRhiColorAttachment(m_texture.get())};
        description.setDepthStencilBuffer(m_depthStencil.get());
        m_renderTarget.reset(m_rhi->newTextureRenderTarget(description));
        // Made once and reused: a rebuild changes only the size, not the formats or attachments,
        // so the descriptor stays compatible.
        if (!m_renderPass)
            m_renderPass.reset(m_renderTarget->newCompatibleRenderPassDescriptor());
        m_renderTarget->setRenderPassDescriptor(m_renderPass.get());
        if (!m_renderTarget->create()) {
            qCritical() << "Failed to create the render target of" << m_item;
            releaseTarget();
            return;
        }
        auto wrapper = std::make_unique<QSGPlainTexture>();
        wrapper->setOwnsTexture(false);
        wrapper->setTexture(m_texture.get());
        wrapper->setTextureSize(pixelSize);
        wrapper->setHasAlphaChannel(m_item->alphaBlending());
        // The node switches to the new wrapper before the assignment below frees the old one.
        setTexture(wrapper.get());
        m_textureWrapper = std::move(wrapper);
        m_needsInitialize = true;
    }

    // The plain pointer is used within sync(), while the GUI thread is blocked; the guarded one
    // serves update requests that may be handled after the item has gone.
    RhiItem* m_item;
    QPointer<RhiItem> m_guardedItem;
    QQuickWindow* m_window;
    QSGDefaultRenderContext* m_context;
    QRhi* m_rhi;
    QSize m_pixelSize;
    QSGMaterial* m_opaqueMaterial = nullptr;
    bool m_materialBlends = false;
    std::unique_ptr<RhiItemRenderer> m_renderer;
    std::unique_ptr<QRhiTexture> m_texture;
    std::unique_ptr<QRhiRenderBuffer> m_depthStencil;
    std::unique_ptr<QRhiRenderPassDescriptor> m_renderPass;
    std::unique_ptr<QRhiTextureRenderTarget> m_renderTarget;
    // What the texture node shows; it wraps m_texture without owning it.
    std::unique_ptr<QSGPlainTexture> m_textureWrapper;
    bool m_needsInitialize = true;
};

void RhiItemRenderer::update()
{
    // Null until sync() has attached the renderer, so a call from the renderer's constructor does
    // nothing.
    if (m_node)
        m_node->requestUpdate();
}

QRhi* RhiItemRenderer::rhi() const
{
    return m_node ? m_node->rhi() : nullptr;
}

QRhiTexture* RhiItemRenderer::colorTexture() const
{
    return m_node ? m_node->colorTexture() : nullptr;
}

QRhiRenderBuffer* RhiItemRenderer::depthStencilBuffer() const
{
    return m_node ? m_node->depthStencilBuffer() : nullptr;
}

QRhiRenderTarget* RhiItemRenderer::renderTarget() const
{
    return m_node ? m_node->renderTarget() : nullptr;
}

RhiItem::RhiItem(QQuickItem* parent) : QQuickItem(parent)
{
    setFlag(QQuickItem::ItemHasContents, true);
}

RhiItem::~RhiItem() = default;

void RhiItem::setAlphaBlending(bool enable)
{
    if (m_alphaBlending == enable)
        return;
    m_alphaBlending = enable;
    emit alphaBlendingChanged(enable);
    update();
}

QSGNode* RhiItem::updatePaintNode(QSGNode* oldNode, UpdatePaintNodeData*)
{
    auto* node = static_cast<RhiItemNode*>(oldNode);
    // An item without area has no node; returning null after the deletion tells the scene graph
    // so, and deleting a null node does nothing.
    if (width() <= 0 || height() <= 0) {
        delete node;
        return nullptr;
    }
    if (!node) {
        QQuickWindow* win = window();
        if (!win || !QSGRendererInterface::isApiRhiBased(win->rendererInterface()->graphicsApi())) {
            // Static, so the message appears once per process and not on every update of every
            // item.
            static bool warned = false;
            if (!warned) {
                warned = true;
                qInfo() << "GPU items need an RHI-based scene graph; nothing is drawn with"
                        << (win ? win->rendererInterface()->graphicsApi() : QSGRendererInterface::Unknown);
            }
            return nullptr;
        }
        auto* context = static_cast<QSGDefaultRenderContext*>(QQuickItemPrivate::get(this)->sceneGraphRenderContext());
        if (!context || !context->rhi())
            return nullptr;
        node = new RhiItemNode(this, context);
    }
    node->sync();
    if (!node->hasTarget()) {
        delete node;
        return nullptr;
    }
    return node;
}

void RhiItem::releaseResources()
{
    // The node, and with it the renderer, is deleted by the scene graph.
    QQuickItem::releaseResources();
}

QShader RhiItemRenderer::loadShader(const QString& path, const char* failureText)
{
    QFile file(path);
    QShader shader;
    if (file.open(QIODevice::ReadOnly))
        shader = QShader::fromSerialized(file.readAll());
    // A file that did not open leaves the shader invalid as well, so one check reports both
    // failures; the caller still receives the invalid shader.
    if (!shader.isValid())
        qCritical().noquote() << failureText << path;
    return shader;
}
