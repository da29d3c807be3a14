/*
 * Puts the frame computed by TimePlotFrame on the screen. initialize makes the GPU resources,
 * synchronize copies the item's properties into the frame and lets it read the presenter, and
 * render uploads what the frame reports as changed and replays its list of draws. The frame's
 * record of what was uploaded has to match the vertex buffer's contents; the stale flag restores
 * that match whenever the buffer is new or was recreated.
 */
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
    // The pipeline and the binding sets go before the buffers they refer to.
    m_pipeline.reset();
    m_originBindings.reset();
    m_bindings.reset();
    m_originUniformBuffer.reset();
    m_uniformBuffer.reset();
    m_vertexBuffer.reset();
    m_vertexBufferValid = false;
    m_pipelineValid = false;
    // New buffers start without contents, so the next render has to upload all pieces and both
    // uniform blocks again.
    m_vertexBufferStale = true;
    m_uploadedUniform.reset();
    m_uploadedOriginUniform.reset();
}

namespace {

// A uniform buffer of one block with its binding set; whether both were made.
bool makeUniform(QRhi* rhi, std::unique_ptr<QRhiBuffer>& buffer, std::unique_ptr<QRhiShaderResourceBindings>& bindings)
{
    buffer.reset(rhi->newBuffer(QRhiBuffer::Dynamic, QRhiBuffer::UniformBuffer, sizeof(UniformBlock)));
    const bool bufferValid = buffer->create();
    if (!bufferValid)
        qCritical() << "Failed to create vertex uniform buffer";
    bindings.reset(rhi->newShaderResourceBindings());
    bindings->setBindings(
        {QRhiShaderResourceBinding::uniformBuffer(0, QRhiShaderResourceBinding::VertexStage, buffer.get())});
    return bindings->create() && bufferValid;
}

// Queues the block unless its bytes equal those uploaded last. The batch must be submitted
// afterwards, because the block is recorded as uploaded here already.
void uploadUniform(QRhiResourceUpdateBatch* batch, QRhiBuffer* buffer, const UniformBlock& block,
                   std::optional<UniformBlock>& uploaded)
{
    if (uploaded && std::memcmp(&block, &*uploaded, sizeof(UniformBlock)) == 0)
        return;
    batch->updateDynamicBuffer(buffer, 0, sizeof(UniformBlock), &block);
    uploaded = block;
}

} // namespace

void PlotRenderer::initialize(QRhiCommandBuffer*)
{
    // Resources belong to the QRhi that made them and cannot be used with another, so they are
    // released before the new one is stored.
    if (m_rhi != rhi()) {
        releaseResources();
        m_rhi = rhi();
    }
    // A pipeline object whose creation failed counts as made too: setup is not repeated for the
    // same QRhi, and m_pipelineValid keeps it from being drawn with.
    if (m_pipeline || !m_rhi)
        return;

    m_vertexBuffer.reset(m_rhi->newBuffer(QRhiBuffer::Dynamic, QRhiBuffer::VertexBuffer, kInitialVertexBufferBytes));
    m_vertexBufferValid = m_vertexBuffer->create();
    if (!m_vertexBufferValid)
        qCritical() << "Failed to create vertex buffer";

    // The second binding set has the first's layout, so the pipeline takes
    // either.
    const bool uniformValid = makeUniform(m_rhi, m_uniformBuffer, m_bindings);
    const bool originUniformValid = makeUniform(m_rhi, m_originUniformBuffer, m_originBindings);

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
    // The colour is mixed by the source's alpha, while the target's alpha is replaced by it: a
    // source alpha of 0.5 gives half of each colour and stores 0.5.
    blend.srcColor = QRhiGraphicsPipeline::SrcAlpha;
    blend.dstColor = QRhiGraphicsPipeline::OneMinusSrcAlpha;
    blend.srcAlpha = QRhiGraphicsPipeline::One;
    blend.dstAlpha = QRhiGraphicsPipeline::Zero;
    m_pipeline->setTargetBlends({blend});
    // Drawing with a pipeline that failed would be undefined: such a plot
    // only clears.
    m_pipelineValid = m_pipeline->create() && uniformValid && originUniformValid && vertexShader.isValid() && fragmentShader.isValid();
}

void PlotRenderer::synchronize(RhiItem* item)
{
    // The cast holds because GpuTimePlot::createRenderer makes this renderer for its own item.
    auto* plot = static_cast<GpuTimePlot*>(item);
    TimePlotInputs inputs;
    inputs.ids = plot->plottedIds();
    inputs.colors = plot->plottedColors();
    inputs.valueMin = float(plot->valueMin());
    inputs.valueMax = float(plot->valueMax());
    inputs.gridlineColor = plot->gridlineColor();
    inputs.backgroundColor = plot->backgroundColor();
    inputs.autoscaleIndex = plot->autoscaleIndex();
    // Traces are reduced to physical pixels: a width of 300 at a ratio of 1.5 gives 450. Without a
    // window the ratio counts as 1.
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
    // Destroying the buffer loses its contents, so even pieces that have not changed must be
    // uploaded again.
    m_vertexBufferStale = true;
    // A size that is not positive means the buffer cannot grow and ends in the failure path below.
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
    // The batch is passed to beginPass on every path from here on, so the uniform uploads take
    // effect even if nothing is drawn.
    QRhiResourceUpdateBatch* batch = m_rhi->nextResourceUpdateBatch();
    uploadUniform(batch, m_uniformBuffer.get(), m_frame.uniform(), m_uploadedUniform);
    uploadUniform(batch, m_originUniformBuffer.get(), m_frame.originUniform(), m_uploadedOriginUniform);

    // The capacity comes last, so an invalid pipeline or an empty frame leaves the buffer alone.
    // It has to be settled before the uploads are collected, since growing the buffer sets the
    // stale flag they depend on.
    const bool draw = m_pipelineValid && m_frame.vertexCount() > 0
        && ensureVertexCapacity(qint64(m_frame.bufferVertexCount()) * qint64(sizeof(Vertex)));
    if (draw) {
        // The frame counts offsets in vertices; the buffer wants bytes.
        for (const TimePlotFrame::Upload& upload : m_frame.uploads(m_vertexBufferStale))
            batch->updateDynamicBuffer(m_vertexBuffer.get(), quint32(upload.offset * qsizetype(sizeof(Vertex))),
                                       quint32(upload.vertices.size() * sizeof(Vertex)), upload.vertices.data());
        // Reached only when the uploads were queued: pieces of a frame that is not drawn keep
        // their changes for a later one.
        m_frame.markUploaded();
        m_vertexBufferStale = false;
    }

    QRhiRenderTarget* target = renderTarget();
    // The pass runs even without a draw, so that the target is cleared to the background.
    cb->beginPass(target, m_frame.clearColor(), {1.0f, 0}, batch);
    if (draw) {
        cb->setGraphicsPipeline(m_pipeline.get());
        const QSize size = target->pixelSize();
        cb->setViewport({0.0f, 0.0f, float(size.width()), float(size.height())});
        const QRhiCommandBuffer::VertexInput input(m_vertexBuffer.get(), 0);
        cb->setVertexInput(0, 1, &input);
        QRhiShaderResourceBindings* bound = nullptr;
        for (const TimePlotFrame::Draw& d : m_frame.draws()) {
            QRhiShaderResourceBindings* bindings =
                d.axis == TimePlotFrame::Axis::Origin ? m_originBindings.get() : m_bindings.get();
            // Neighbouring draws often share an axis, so the set is bound on a change only; the
            // null start makes the first draw bind one.
            if (bindings != bound) {
                cb->setShaderResources(bindings);
                bound = bindings;
            }
            cb->draw(quint32(d.count), 1, quint32(d.first));
        }
    }
    cb->endPass();
}
