#pragma once

#include "platform/RhiItem.h"
#include "view/gpuplot/XyPlotFrame.h"

#include <memory>

// \brief Draws a GpuXyPlot in at most two draw calls: one line strip for
// grid, traces and cursor, and the dots as instanced 6-pixel quads (one
// instance per point), so no point sprites are needed.
//
// GPU resources are made once per QRhi; a new QRhi releases everything made
// with the old one first. Without instancing the dots are left out.
class XYPlotRenderer : public RhiItemRenderer
{
public:
    XYPlotRenderer();
    ~XYPlotRenderer() override;

    void initialize(QRhiCommandBuffer* cb) override;
    void synchronize(RhiItem* item) override;
    void render(QRhiCommandBuffer* cb) override;

private:
    struct Pipeline;

    void releaseResources();
    bool createResources();
    // Grows a vertex buffer to hold the bytes; false when it cannot.
    bool ensureCapacity(QRhiBuffer* buffer, bool& valid, qint64 bytes, const char* failure);

    XyPlotFrame m_frame;
    QRhi* m_rhi = nullptr;
    std::unique_ptr<QRhiBuffer> m_lineVertexBuffer;
    std::unique_ptr<QRhiBuffer> m_pointVertexBuffer;
    std::unique_ptr<QRhiBuffer> m_cornerBuffer;
    std::unique_ptr<QRhiBuffer> m_lineUniformBuffer;
    std::unique_ptr<QRhiBuffer> m_pointUniformBuffer;
    std::unique_ptr<QRhiShaderResourceBindings> m_lineBindings;
    std::unique_ptr<QRhiShaderResourceBindings> m_pointBindings;
    std::unique_ptr<QRhiGraphicsPipeline> m_linePipeline;
    std::unique_ptr<QRhiGraphicsPipeline> m_pointPipeline;
    bool m_lineBufferValid = false;
    bool m_pointBufferValid = false;
    bool m_linesReady = false;
    bool m_pointsReady = false;
    bool m_cornersUploaded = false;
    bool m_instancingReported = false;
};
