#pragma once

#include <QQuickItem>

#include <QtGui/private/qrhi_p.h>
#include <QtGui/private/qshader_p.h>

class RhiItem;
class RhiItemNode;

// \brief Draws an RhiItem's content through QRhi on Qt Quick's render thread.
//
// The interface of Qt 6.7's QQuickRhiItemRenderer: initialize() runs before
// drawing into a new or resized render target, synchronize() while the GUI
// thread is blocked (copy what render() needs from the item), render() every
// frame. The renderer is created by the item, owned by the scene graph and
// destroyed on the render thread with the item's scene-graph resources; it
// must release its QRhi resources in its destructor.
class RhiItemRenderer
{
public:
    RhiItemRenderer() = default;
    virtual ~RhiItemRenderer() = default;
    RhiItemRenderer(const RhiItemRenderer&) = delete;
    RhiItemRenderer& operator=(const RhiItemRenderer&) = delete;

    virtual void initialize(QRhiCommandBuffer* cb) = 0;
    virtual void synchronize(RhiItem* item) = 0;
    virtual void render(QRhiCommandBuffer* cb) = 0;

protected:
    // A shader pack from the resources; an invalid shader, after one critical
    // line "<failureText> <path>", when it is missing or unreadable.
    [[nodiscard]] static QShader loadShader(const QString& path, const char* failureText);
    // Asks for another frame.
    void update();
    [[nodiscard]] QRhi* rhi() const;
    [[nodiscard]] QRhiTexture* colorTexture() const;
    [[nodiscard]] QRhiRenderBuffer* depthStencilBuffer() const;
    [[nodiscard]] QRhiRenderTarget* renderTarget() const;

private:
    friend class RhiItemNode;
    RhiItemNode* m_node = nullptr;
};

// \brief A Qt Quick item whose pixels an RhiItemRenderer draws into a texture
// of the item's size (RGBA8, with a depth-stencil buffer).
//
// Stands in for Qt 6.7's QQuickRhiItem on Qt 6.4. Under a scene graph that is
// not RHI-based (the software backend) the item draws nothing and says so
// once in the log.
class RhiItem : public QQuickItem
{
    Q_OBJECT
    // The texture is blended with what lies below instead of drawn opaque.
    Q_PROPERTY(bool alphaBlending READ alphaBlending WRITE setAlphaBlending NOTIFY alphaBlendingChanged)

public:
    explicit RhiItem(QQuickItem* parent = nullptr);
    ~RhiItem() override;

    [[nodiscard]] bool alphaBlending() const { return m_alphaBlending; }
    void setAlphaBlending(bool enable);

signals:
    void alphaBlendingChanged(bool alphaBlending);

protected:
    // Called on the render thread when the item is first drawn.
    virtual RhiItemRenderer* createRenderer() = 0;

    QSGNode* updatePaintNode(QSGNode* node, UpdatePaintNodeData* data) override;
    void releaseResources() override;

private:
    friend class RhiItemNode;
    bool m_alphaBlending = false;
};
