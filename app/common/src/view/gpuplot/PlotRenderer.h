#pragma once

#include "platform/RhiItem.h"
#include "view/gpuplot/TimePlotFrame.h"

#include <memory>

// \brief Draws a GpuTimePlot: grid, traces and cursor as one line strip in a
// single draw call. Only the pieces of the strip that changed since they were
// uploaded are uploaded again.
//
// GPU resources (a vertex and a uniform buffer, the binding set and the
// pipeline) are made once per QRhi and released with the renderer; a new
// QRhi releases everything made with the old one first.
class PlotRenderer : public RhiItemRenderer
{
public:
    PlotRenderer();
    ~PlotRenderer() override;

    void initialize(QRhiCommandBuffer* cb) override;
    void synchronize(RhiItem* item) override;
    void render(QRhiCommandBuffer* cb) override;

private:
    void releaseResources();
    // Grows the vertex buffer to hold the bytes; false when it cannot.
    bool ensureVertexCapacity(qint64 bytes);

    TimePlotFrame m_frame;
    QRhi* m_rhi = nullptr;
    std::unique_ptr<QRhiBuffer> m_vertexBuffer;
    std::unique_ptr<QRhiBuffer> m_uniformBuffer;
    std::unique_ptr<QRhiShaderResourceBindings> m_bindings;
    std::unique_ptr<QRhiGraphicsPipeline> m_pipeline;
    bool m_vertexBufferValid = false;
    bool m_pipelineValid = false;
    // The vertex buffer holds none of the frame's pieces (new or recreated).
    bool m_vertexBufferStale = true;
    bool m_uniformUploaded = false;
    timeplot::UniformBlock m_uploadedUniform;
};
