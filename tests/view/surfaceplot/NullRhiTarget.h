/*
 * Sets up an offscreen 64 x 48 target on the null backend, so a test can drive a
 * SurfacePlotRenderer without a GPU. initialize() hands over the device and target, and frame()
 * then wraps one renderFrame() call in an offscreen frame.
 */
#pragma once

#include <QtGui/private/qrhinull_p.h>

#include <memory>

#include "view/surfaceplot/SurfacePlotRenderer.h"

// A render target of QRhi's null backend, which runs every call and draws
// nothing.
class NullTarget
{
public:
    NullTarget()
    {
        QRhiNullInitParams params;
        m_rhi.reset(QRhi::create(QRhi::Null, &params));
        m_texture.reset(m_rhi->newTexture(QRhiTexture::RGBA8, {64, 48}, 1, QRhiTexture::RenderTarget));
        m_texture->create();
        m_target.reset(m_rhi->newTextureRenderTarget({QRhiColorAttachment(m_texture.get())}));
        m_pass.reset(m_target->newCompatibleRenderPassDescriptor());
        // create() needs the pass descriptor, so it is set first.
        m_target->setRenderPassDescriptor(m_pass.get());
        m_target->create();
    }

    void initialize(SurfacePlotRenderer& renderer) { renderer.initializeResources(m_rhi.get(), m_target.get()); }

    void frame(SurfacePlotRenderer& renderer)
    {
        QRhiCommandBuffer* cb = nullptr;
        m_rhi->beginOffscreenFrame(&cb);
        renderer.renderFrame(cb, m_target.get());
        m_rhi->endOffscreenFrame();
    }

private:
    // Destroyed in reverse order, so the device outlives its resources.
    std::unique_ptr<QRhi> m_rhi;
    std::unique_ptr<QRhiTexture> m_texture;
    std::unique_ptr<QRhiTextureRenderTarget> m_target;
    std::unique_ptr<QRhiRenderPassDescriptor> m_pass;
};
