/*
 * Draws the XY plot through QRhi: lines as one strip and dots as instanced quads. initialize()
 * creates the buffers, bindings and pipelines once per QRhi, synchronize() hands the item's values
 * to m_frame, and render() has m_frame build the vertices, uploads them and records one pass. The
 * ready and valid flags carry the outcome of each creation step to render(), which leaves out what
 * cannot be drawn but still clears the target.
 */
#include "view/gpuplot/XYPlotRenderer.h"

#include "view/gpuplot/GpuXyPlot.h"

#include <QtDebug>

#include <QtGui/private/qshader_p.h>

#include <array>

using timeplot::Vertex;
using namespace xyplot;

namespace {

// Corners of a dot's quad in triangle-strip order, in dot sizes.
constexpr std::array<float, 8> kCorners{-0.5f, -0.5f, 0.5f, -0.5f, -0.5f, 0.5f, 0.5f, 0.5f};

// Colour is mixed by the source's alpha, while the target's alpha is replaced by the source's.
QRhiGraphicsPipeline::TargetBlend blending()
{
    QRhiGraphicsPipeline::TargetBlend blend;
    blend.enable = true;
    blend.srcColor = QRhiGraphicsPipeline::SrcAlpha;
    blend.dstColor = QRhiGraphicsPipeline::OneMinusSrcAlpha;
    blend.srcAlpha = QRhiGraphicsPipeline::One;
    blend.dstAlpha = QRhiGraphicsPipeline::Zero;
    return blend;
}

// Creates the resource and logs the given text on failure, so that callers can simply return on
// false.
template <typename Resource>
bool created(Resource* resource, const char* failure)
{
    if (resource->create())
        return true;
    qCritical() << failure;
    return false;
}

} // namespace

XYPlotRenderer::XYPlotRenderer() = default;

XYPlotRenderer::~XYPlotRenderer()
{
    releaseResources();
}

// Drops pipelines before the bindings they refer to, and bindings before their buffers. The flags
// go back to false along with the objects, so nothing is drawn until createResources() has run
// again, and the corners are uploaded into the new buffer. m_instancingReported is left alone,
// which keeps that message to one per renderer.
void XYPlotRenderer::releaseResources()
{
    m_pointPipeline.reset();
    m_linePipeline.reset();
    m_pointBindings.reset();
    m_lineBindings.reset();
    m_pointUniformBuffer.reset();
    m_lineUniformBuffer.reset();
    m_cornerBuffer.reset();
    m_pointVertexBuffer.reset();
    m_lineVertexBuffer.reset();
    m_lineBufferValid = false;
    m_pointBufferValid = false;
    m_linesReady = false;
    m_pointsReady = false;
    m_cornersUploaded = false;
}

void XYPlotRenderer::initialize(QRhiCommandBuffer*)
{
    // The pipelines are built for the render pass descriptor of this target, so nothing can be
    // created without it.
    if (!renderTarget()) {
        qWarning() << "Render target unavailable in initialize; skipping pipeline creation.";
        return;
    }
    if (m_rhi != rhi()) {
        // Everything made with the old QRhi goes with it.
        releaseResources();
        m_rhi = rhi();
    }
    if (!m_rhi) {
        qWarning() << "RHI is null; cannot initialize.";
        return;
    }
    // The line pipeline object marks setup as done, even when its creation failed. If an earlier
    // step failed it is still null, and the next call starts over.
    if (m_linePipeline)
        return;
    createResources();
}

// Creates everything in order of dependency: buffers, the bindings that name them, then the
// pipelines that use the bindings. The line half comes first, so a failure in the dot half still
// leaves the lines drawable. A false return leaves what was made so far in place; render() goes by
// the flags, not by this result.
bool XYPlotRenderer::createResources()
{
    // Dynamic, because render() rewrites these buffers through updateDynamicBuffer().
    const auto buffer = [this](QRhiBuffer::UsageFlags usage, quint32 size) {
        return std::unique_ptr<QRhiBuffer>(m_rhi->newBuffer(QRhiBuffer::Dynamic, usage, size));
    };
    m_lineVertexBuffer = buffer(QRhiBuffer::VertexBuffer, kInitialVertexBufferBytes);
    if (!(m_lineBufferValid = created(m_lineVertexBuffer.get(), "Failed to create line vertex buffer")))
        return false;
    m_pointVertexBuffer = buffer(QRhiBuffer::VertexBuffer, kInitialVertexBufferBytes);
    if (!(m_pointBufferValid = created(m_pointVertexBuffer.get(), "Failed to create point vertex buffer")))
        return false;
    m_lineUniformBuffer = buffer(QRhiBuffer::UniformBuffer, sizeof(LineUniformBlock));
    if (!created(m_lineUniformBuffer.get(), "Failed to create line uniform buffer"))
        return false;
    m_pointUniformBuffer = buffer(QRhiBuffer::UniformBuffer, sizeof(PointUniformBlock));
    if (!created(m_pointUniformBuffer.get(), "Failed to create point uniform buffer"))
        return false;

    constexpr auto stages = QRhiShaderResourceBinding::VertexStage | QRhiShaderResourceBinding::FragmentStage;
    // Each pipeline has its own uniform block, at binding 0 and visible to both shader stages.
    m_lineBindings.reset(m_rhi->newShaderResourceBindings());
    m_lineBindings->setBindings({QRhiShaderResourceBinding::uniformBuffer(0, stages, m_lineUniformBuffer.get())});
    if (!created(m_lineBindings.get(), "Failed to create line SRB"))
        return false;
    m_pointBindings.reset(m_rhi->newShaderResourceBindings());
    m_pointBindings->setBindings({QRhiShaderResourceBinding::uniformBuffer(0, stages, m_pointUniformBuffer.get())});
    if (!created(m_pointBindings.get(), "Failed to create point SRB"))
        return false;

    // A pipeline that failed stays, so that initialization is not retried
    // every frame; such a plot only clears.
    const QShader lineVertex = loadShader(QStringLiteral(":/shaders/xyplot.vert.qsb"), "Failed to load shader");
    const QShader lineFragment = loadShader(QStringLiteral(":/shaders/xyplot.frag.qsb"), "Failed to load shader");
    m_linePipeline.reset(m_rhi->newGraphicsPipeline());
    m_linePipeline->setShaderStages({{QRhiShaderStage::Vertex, lineVertex}, {QRhiShaderStage::Fragment, lineFragment}});
    QRhiVertexInputLayout lineLayout;
    // One Vertex per strip point, with the packed colour passed as a single unsigned integer
    // rather than four components.
    lineLayout.setBindings({QRhiVertexInputBinding(sizeof(Vertex))});
    lineLayout.setAttributes({QRhiVertexInputAttribute(0, 0, QRhiVertexInputAttribute::Float2, offsetof(Vertex, x)),
                              QRhiVertexInputAttribute(0, 1, QRhiVertexInputAttribute::UInt, offsetof(Vertex, color))});
    m_linePipeline->setVertexInputLayout(lineLayout);
    m_linePipeline->setShaderResourceBindings(m_lineBindings.get());
    m_linePipeline->setRenderPassDescriptor(renderTarget()->renderPassDescriptor());
    m_linePipeline->setTopology(QRhiGraphicsPipeline::LineStrip);
    m_linePipeline->setTargetBlends({blending()});
    // Checked only after the pipeline object is stored, so that initialize() finds it. Returning
    // here leaves the dots out as well, as their setup comes later.
    if (!lineVertex.isValid() || !lineFragment.isValid())
        return false;
    if (!(m_linesReady = created(m_linePipeline.get(), "Failed to create line pipeline")))
        return false;

    // Dots need per-instance vertex data. m_linesReady is already set at this point, so without
    // instancing the plot still shows its lines.
    if (!m_rhi->isFeatureSupported(QRhi::Instancing)) {
        if (!m_instancingReported)
            qCritical() << "Instanced drawing is not supported; dots are not drawn";
        m_instancingReported = true;
        return false;
    }
    // Immutable, as the corners never change. Its contents can only go in through a resource
    // update batch, so render() fills it the first time dots are drawn.
    m_cornerBuffer.reset(m_rhi->newBuffer(QRhiBuffer::Immutable, QRhiBuffer::VertexBuffer, sizeof(kCorners)));
    if (!created(m_cornerBuffer.get(), "Failed to create point corner buffer"))
        return false;
    const QShader pointVertex = loadShader(QStringLiteral(":/shaders/xyplot_points.vert.qsb"), "Failed to load shader");
    const QShader pointFragment =
        loadShader(QStringLiteral(":/shaders/xyplot_points.frag.qsb"), "Failed to load shader");
    m_pointPipeline.reset(m_rhi->newGraphicsPipeline());
    m_pointPipeline->setShaderStages(
        {{QRhiShaderStage::Vertex, pointVertex}, {QRhiShaderStage::Fragment, pointFragment}});
    QRhiVertexInputLayout pointLayout;
    // Binding 0 advances per vertex through the four corners, binding 1 once per instance. A dot
    // thus takes one Vertex in the buffer instead of four.
    pointLayout.setBindings({QRhiVertexInputBinding(2 * sizeof(float)),
                             QRhiVertexInputBinding(sizeof(Vertex), QRhiVertexInputBinding::PerInstance)});
    pointLayout.setAttributes(
        {QRhiVertexInputAttribute(0, 0, QRhiVertexInputAttribute::Float2, 0),
         QRhiVertexInputAttribute(1, 1, QRhiVertexInputAttribute::Float2, offsetof(Vertex, x)),
         QRhiVertexInputAttribute(1, 2, QRhiVertexInputAttribute::UInt, offsetof(Vertex, color))});
    m_pointPipeline->setVertexInputLayout(pointLayout);
    m_pointPipeline->setShaderResourceBindings(m_pointBindings.get());
    m_pointPipeline->setRenderPassDescriptor(renderTarget()->renderPassDescriptor());
    m_pointPipeline->setTopology(QRhiGraphicsPipeline::TriangleStrip);
    m_pointPipeline->setTargetBlends({blending()});
    if (!pointVertex.isValid() || !pointFragment.isValid())
        return false;
    m_pointsReady = created(m_pointPipeline.get(), "Failed to create point pipeline");
    return m_pointsReady;
}

// Collects the item's values into an XyPlotInputs and passes them on with the presenter. render()
// does not touch the item; what it draws comes from m_frame. The cast is unchecked, so this
// renderer must only be paired with a GpuXyPlot.
void XYPlotRenderer::synchronize(RhiItem* item)
{
    auto* plot = static_cast<GpuXyPlot*>(item);
    XyPlotInputs inputs;
    inputs.xChannelId = plot->xChannelId();
    inputs.xValueMin = float(plot->xValueMin());
    inputs.xValueMax = float(plot->xValueMax());
    inputs.autoScaleX = plot->autoScaleX();
    inputs.connectPoints = plot->connectPoints();
    inputs.ids = plot->plottedIds();
    inputs.colors = plot->plottedColors();
    inputs.valueMin = float(plot->valueMin());
    inputs.valueMax = float(plot->valueMax());
    inputs.gridlineColor = plot->gridlineColor();
    inputs.backgroundColor = plot->backgroundColor();
    inputs.autoscaleIndex = plot->autoscaleIndex();
    m_frame.synchronize(inputs, plot->presenter());
}

// Makes the buffer hold at least the given bytes, recreating the same object at a larger size when
// needed. Recreating loses the contents, which is fine because render() writes all vertices again
// each frame. On false the buffer has no storage and the caller must skip both the upload and the
// draw.
bool XYPlotRenderer::ensureCapacity(QRhiBuffer* buffer, bool& valid, qint64 bytes, const char* failure)
{
    // After a failure the size alone says nothing, since the buffer was destroyed; valid being
    // false forces another attempt even when the bytes would fit.
    if (valid && bytes <= buffer->size())
        return true;
    const qint64 size = timeplot::grownBufferSize(buffer->size(), bytes);
    buffer->destroy();
    // A size of -1 means the need is beyond what a buffer can hold, so creation is not even tried.
    if (size > 0) {
        buffer->setSize(quint32(size));
        if (buffer->create()) {
            valid = true;
            return true;
        }
    }
    // Logged once; later frames try again and leave these vertices out.
    if (valid)
        qCritical() << failure;
    valid = false;
    return false;
}

// Records one frame: build the vertices, queue the uploads, then clear and draw in a single pass.
// Whether lines and dots are drawn is settled before the pass begins, since buffers may have to be
// recreated and the batch filled first.
void XYPlotRenderer::render(QRhiCommandBuffer* cb)
{
    QRhiRenderTarget* target = renderTarget();
    if (!target) {
        qWarning() << "Render target is null; skipping render.";
        return;
    }
    // The uniform buffer is missing when initialization never ran or stopped at one of the vertex
    // buffers.
    if (!m_rhi || !m_lineUniformBuffer)
        return;

    m_frame.build();
    const std::vector<Vertex>& lines = m_frame.lineVertices();
    const std::vector<Vertex>& points = m_frame.pointVertices();
    const QSize size = target->pixelSize();

    QRhiResourceUpdateBatch* batch = m_rhi->nextResourceUpdateBatch();
    const LineUniformBlock lineUniform = m_frame.lineUniform();
    batch->updateDynamicBuffer(m_lineUniformBuffer.get(), 0, sizeof(lineUniform), &lineUniform);
    const qint64 lineBytes = qint64(lines.size() * sizeof(Vertex));
    // The order of the tests matters: the buffer is only grown when there is a working pipeline
    // and something to draw. 5000 vertices of 12 bytes need 60000 bytes.
    const bool drawLines = m_linesReady && !lines.empty()
        && ensureCapacity(m_lineVertexBuffer.get(), m_lineBufferValid, lineBytes,
                          "Failed to recreate line vertex buffer");
    if (drawLines)
        batch->updateDynamicBuffer(m_lineVertexBuffer.get(), 0, quint32(lineBytes), lines.data());

    const qint64 pointBytes = qint64(points.size() * sizeof(Vertex));
    const bool drawPoints = m_pointsReady && !points.empty()
        && ensureCapacity(m_pointVertexBuffer.get(), m_pointBufferValid, pointBytes,
                          "Failed to recreate point vertex buffer");
    if (drawPoints) {
        // Depends on the target's pixel size, so it is written again in each frame that draws
        // dots.
        const PointUniformBlock pointUniform = m_frame.pointUniform(float(size.width()), float(size.height()));
        batch->updateDynamicBuffer(m_pointUniformBuffer.get(), 0, sizeof(pointUniform), &pointUniform);
        batch->updateDynamicBuffer(m_pointVertexBuffer.get(), 0, quint32(pointBytes), points.data());
        // Once per corner buffer; releaseResources() clears the flag when the buffer goes.
        if (!m_cornersUploaded) {
            batch->uploadStaticBuffer(m_cornerBuffer.get(), kCorners.data());
            m_cornersUploaded = true;
        }
    }

    // Takes the batch along, so the uploads are done before the draws below read the buffers. The
    // pass is recorded even with nothing to draw, which leaves the plain background colour.
    cb->beginPass(target, m_frame.clearColor(), {1.0f, 0}, batch);
    cb->setViewport({0.0f, 0.0f, float(size.width()), float(size.height())});
    if (drawLines) {
        cb->setGraphicsPipeline(m_linePipeline.get());
        cb->setViewport({0.0f, 0.0f, float(size.width()), float(size.height())});
        // Without an argument this uses the bindings set on the current pipeline.
        cb->setShaderResources();
        const QRhiCommandBuffer::VertexInput input(m_lineVertexBuffer.get(), 0);
        cb->setVertexInput(0, 1, &input);
        // All lines go out as one strip, so gaps between them have to come from the vertices
        // themselves.
        cb->draw(quint32(lines.size()));
    }
    // After the lines, so that dots lie on top of them.
    if (drawPoints) {
        cb->setGraphicsPipeline(m_pointPipeline.get());
        cb->setViewport({0.0f, 0.0f, float(size.width()), float(size.height())});
        cb->setShaderResources();
        // In the order of the pipeline's input bindings: corners at 0, dots at 1.
        const QRhiCommandBuffer::VertexInput inputs[] = {{m_cornerBuffer.get(), 0}, {m_pointVertexBuffer.get(), 0}};
        cb->setVertexInput(0, 2, inputs);
        // Four corners per instance and one instance per dot: 100 dots are a single call with 4
        // vertices and 100 instances.
        cb->draw(4, quint32(points.size()));
    }
    cb->endPass();
}
