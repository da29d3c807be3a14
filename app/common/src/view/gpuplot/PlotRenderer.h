#pragma once

#include "platform/RhiItem.h"
#include "view/gpuplot/TimePlotFrame.h"

#include <memory>
#include <optional>

// \brief Draws a GpuTimePlot: grid, traces and cursor as line strips from
// one vertex buffer, with one pipeline. Only what changed since it was
// uploaded is uploaded again.
//
// GPU resources (a vertex buffer, two uniform buffers with a binding set
// each: x relative to the window end, and to the origin of traces that
// follow new data; the pipeline) are made once per QRhi and released with
// the renderer; a new QRhi releases everything made with the old one first.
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
    std::unique_ptr<QRhiBuffer> m_originUniformBuffer;
    std::unique_ptr<QRhiShaderResourceBindings> m_originBindings;
    std::unique_ptr<QRhiGraphicsPipeline> m_pipeline;
    bool m_vertexBufferValid = false;
    bool m_pipelineValid = false;
    // The vertex buffer holds none of the frame's pieces (new or recreated).
    bool m_vertexBufferStale = true;
    // What the uniform buffers hold; none before the first upload.
    std::optional<timeplot::UniformBlock> m_uploadedUniform;
    std::optional<timeplot::UniformBlock> m_uploadedOriginUniform;
};
