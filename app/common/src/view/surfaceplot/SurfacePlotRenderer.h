#pragma once

#include <memory>
#include <vector>

#include "platform/RhiItem.h"
#include "view/surfaceplot/SurfacePlotSharedData.h"

// \brief Draws a TableSurfacePlot's table as one coloured triangle strip with
// depth, in a single draw call.
//
// Render thread. Vertices are rebuilt only when the published table differs
// from the renderer's copy, and uploaded only after a rebuild or into a new
// buffer: a frame that only turns, tilts or zooms writes the 64-byte matrix
// alone. Every frame clears to (8, 8, 8); without data, pipeline or buffer
// that is all it draws. A new QRhi releases every resource first.
class SurfacePlotRenderer : public RhiItemRenderer
{
public:
    SurfacePlotRenderer();
    ~SurfacePlotRenderer() override;

    void initialize(QRhiCommandBuffer* cb) override;
    void synchronize(RhiItem* item) override;
    void render(QRhiCommandBuffer* cb) override;

    // The same steps on a QRhi and a render target of the caller's.
    void initializeResources(QRhi* rhi, QRhiRenderTarget* target);
    void synchronizeFrom(const SurfacePlotSharedData& shared);
    void renderFrame(QRhiCommandBuffer* cb, QRhiRenderTarget* target);

    // Bytes the last frame wrote to the GPU buffers.
    [[nodiscard]] qint64 uploadedBytes() const { return m_uploadedBytes; }
    // Vertices the last frame drew.
    [[nodiscard]] qint64 drawnVertices() const { return m_drawnVertices; }

private:
    void releaseResources();
    // False when the vertex buffer cannot hold the bytes.
    bool ensureVertexCapacity(qint64 bytes);

    SurfaceTable m_table;
    SurfaceCamera m_camera;
    std::vector<float> m_vertices;
    bool m_dirty = true;
    // The mesh is larger than one buffer can be.
    bool m_meshTooLarge = false;
    // The vertex buffer holds m_vertices.
    bool m_verticesUploaded = false;

    QRhi* m_rhi = nullptr;
    std::unique_ptr<QRhiBuffer> m_vertexBuffer;
    std::unique_ptr<QRhiBuffer> m_uniformBuffer;
    std::unique_ptr<QRhiShaderResourceBindings> m_bindings;
    std::unique_ptr<QRhiGraphicsPipeline> m_pipeline;
    bool m_vertexBufferValid = false;
    bool m_pipelineValid = false;
    // Each failure is logged once.
    bool m_reportedBufferFailure = false;
    bool m_reportedMeshSize = false;

    qint64 m_uploadedBytes = 0;
    qint64 m_drawnVertices = 0;
};
