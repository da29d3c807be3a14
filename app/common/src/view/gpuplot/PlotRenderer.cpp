#include "view/gpuplot/PlotRenderer.h"

#include "view/gpuplot/GpuTimePlot.h"

#include <QFile>
#include <QQuickWindow>
#include <QtDebug>

#include <cstring>

#include <QtGui/private/qshader_p.h>

using namespace timeplot;

PlotRenderer::PlotRenderer() = default;

PlotRenderer::~PlotRenderer()
{
    releaseResources();
}

void PlotRenderer::releaseResources()
{
    m_pipeline.reset();
    m_bindings.reset();
    m_uniformBuffer.reset();
    m_vertexBuffer.reset();
    m_vertexBufferValid = false;
    m_pipelineValid = false;
    m_vertexBufferStale = true;
    m_uniformUploaded = false;
}

void PlotRenderer::initialize(QRhiCommandBuffer*)
{
    if (m_rhi != rhi()) {
        releaseResources();
        m_rhi = rhi();
    }
    if (m_pipeline || !m_rhi)
        return;

    m_vertexBuffer.reset(m_rhi->newBuffer(QRhiBuffer::Dynamic, QRhiBuffer::VertexBuffer, kInitialVertexBufferBytes));
    m_vertexBufferValid = m_vertexBuffer->create();
    if (!m_vertexBufferValid)
        qCritical() << "Failed to create vertex buffer";

    m_uniformBuffer.reset(m_rhi->newBuffer(QRhiBuffer::Dynamic, QRhiBuffer::UniformBuffer, sizeof(UniformBlock)));
    const bool uniformValid = m_uniformBuffer->create();
    if (!uniformValid)
        qCritical() << "Failed to create vertex uniform buffer";

    m_bindings.reset(m_rhi->newShaderResourceBindings());
    m_bindings->setBindings(
        {QRhiShaderResourceBinding::uniformBuffer(0, QRhiShaderResourceBinding::VertexStage, m_uniformBuffer.get())});
    const bool bindingsValid = m_bindings->create();

    const QShader vertexShader = loadShader(QStringLiteral(":/shaders/timeplot.vert.qsb"), "Failed to load shader");
    const QShader fragmentShader = loadShader(QStringLiteral(":/shaders/timeplot.frag.qsb"), "Failed to load shader");
    m_pipeline.reset(m_rhi->newGraphicsPipeline());
    m_pipeline->setShaderStages({{QRhiShaderStage::Vertex, vertexShader}, {QRhiShaderStage::Fragment, fragmentShader}});
    QRhiVertexInputLayout layout;
    layout.setBindings({QRhiVertexInputBinding(sizeof(Vertex))});
    layout.setAttributes({QRhiVertexInputAttribute(0, 0, QRhiVertexInputAttribute::Float2, offsetof(Vertex, x)),
                          QRhiVertexInputAttribute(0, 1, QRhiVertexInputAttribute::UInt, offsetof(Vertex, color))});
    m_pipeline->setVertexInputLayout(layout);
    m_pipeline->setShaderResourceBindings(m_bindings.get());
    m_pipeline->setRenderPassDescriptor(renderTarget()->renderPassDescriptor());
    m_pipeline->setTopology(QRhiGraphicsPipeline::LineStrip);
    QRhiGraphicsPipeline::TargetBlend blend;
    blend.enable = true;
    blend.srcColor = QRhiGraphicsPipeline::SrcAlpha;
    blend.dstColor = QRhiGraphicsPipeline::OneMinusSrcAlpha;
    blend.srcAlpha = QRhiGraphicsPipeline::One;
    blend.dstAlpha = QRhiGraphicsPipeline::Zero;
    m_pipeline->setTargetBlends({blend});
    // Drawing with a pipeline that failed would be undefined: such a plot
    // only clears.
    m_pipelineValid =
        m_pipeline->create() && bindingsValid && uniformValid && vertexShader.isValid() && fragmentShader.isValid();
}

void PlotRenderer::synchronize(RhiItem* item)
{
    auto* plot = static_cast<GpuTimePlot*>(item);
    TimePlotInputs inputs;
    inputs.ids = plot->plottedIds();
    inputs.colors = plot->plottedColors();
    inputs.valueMin = float(plot->valueMin());
    inputs.valueMax = float(plot->valueMax());
    inputs.gridlineColor = plot->gridlineColor();
    inputs.backgroundColor = plot->backgroundColor();
    inputs.autoscaleIndex = plot->autoscaleIndex();
    const qreal dpr = plot->window() ? plot->window()->effectiveDevicePixelRatio() : 1.0;
    inputs.pixelWidth = qRound(plot->width() * dpr);
    m_frame.synchronize(inputs, plot->presenter());
}

bool PlotRenderer::ensureVertexCapacity(qint64 bytes)
{
    if (m_vertexBufferValid && bytes <= m_vertexBuffer->size())
        return true;
    const qint64 size = grownBufferSize(m_vertexBuffer->size(), bytes);
    m_vertexBuffer->destroy();
    m_vertexBufferStale = true;
    if (size > 0) {
        m_vertexBuffer->setSize(int(size));
        if (m_vertexBuffer->create()) {
            m_vertexBufferValid = true;
            return true;
        }
    }
    // Logged once; later frames try again and show only the clear colour.
    if (m_vertexBufferValid)
        qCritical() << "Failed to recreate vertex buffer";
    m_vertexBufferValid = false;
    return false;
}

void PlotRenderer::render(QRhiCommandBuffer* cb)
{
    if (!m_pipeline)
        return;
    QRhiResourceUpdateBatch* batch = m_rhi->nextResourceUpdateBatch();
    const UniformBlock& uniform = m_frame.uniform();
    if (!m_uniformUploaded || std::memcmp(&uniform, &m_uploadedUniform, sizeof(UniformBlock)) != 0) {
        batch->updateDynamicBuffer(m_uniformBuffer.get(), 0, sizeof(UniformBlock), &uniform);
        m_uploadedUniform = uniform;
        m_uniformUploaded = true;
    }

    const qsizetype count = m_frame.vertexCount();
    const bool draw = m_pipelineValid && count > 0 && ensureVertexCapacity(qint64(count) * qint64(sizeof(Vertex)));
    if (draw) {
        for (const TimePlotFrame::Piece& piece : m_frame.pieces()) {
            if (!m_vertexBufferStale && !piece.changed)
                continue;
            batch->updateDynamicBuffer(m_vertexBuffer.get(), quint32(piece.offset * qsizetype(sizeof(Vertex))),
                                       quint32(piece.vertices.size() * sizeof(Vertex)), piece.vertices.data());
        }
        m_frame.markUploaded();
        m_vertexBufferStale = false;
    }

    QRhiRenderTarget* target = renderTarget();
    cb->beginPass(target, m_frame.clearColor(), {1.0f, 0}, batch);
    if (draw) {
        cb->setGraphicsPipeline(m_pipeline.get());
        const QSize size = target->pixelSize();
        cb->setViewport({0.0f, 0.0f, float(size.width()), float(size.height())});
        cb->setShaderResources();
        const QRhiCommandBuffer::VertexInput input(m_vertexBuffer.get(), 0);
        cb->setVertexInput(0, 1, &input);
        cb->draw(quint32(count));
    }
    cb->endPass();
}
