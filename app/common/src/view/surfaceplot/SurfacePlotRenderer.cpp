/*
 * Draws the table as one depth-tested triangle strip through QRhi. synchronizeFrom copies the
 * table and camera under the shared mutex; renderFrame then works on these copies without the
 * lock. A changed table marks the mesh dirty, and a rebuilt mesh or a new buffer marks the
 * vertices as not uploaded, so the next drawn frame does just the work that is due.
 * initializeResources has to succeed on a QRhi and a target first; until then a frame shows the
 * clear colour alone.
 */
#include "view/surfaceplot/SurfacePlotRenderer.h"

#include <QFile>
#include <QtDebug>

#include <QtGui/private/qshader_p.h>

#include "view/surfaceplot/SurfaceGeometry.h"
#include "view/surfaceplot/TableSurfacePlot.h"

using namespace surfaceplot;

namespace {

const QColor kClearColor(8, 8, 8, 255);

} // namespace

SurfacePlotRenderer::SurfacePlotRenderer() = default;

SurfacePlotRenderer::~SurfacePlotRenderer()
{
    releaseResources();
}

void SurfacePlotRenderer::releaseResources()
{
    // The pipeline goes before the bindings it uses, and the bindings before the uniform buffer
    // they refer to. The mesh in m_vertices stays, so a new QRhi needs an upload but no rebuild.
    m_pipeline.reset();
    m_bindings.reset();
    m_uniformBuffer.reset();
    m_vertexBuffer.reset();
    m_vertexBufferValid = false;
    m_pipelineValid = false;
    m_verticesUploaded = false;
}

void SurfacePlotRenderer::initialize(QRhiCommandBuffer*)
{
    initializeResources(rhi(), renderTarget());
}

void SurfacePlotRenderer::synchronize(RhiItem* item)
{
    // The cast holds because TableSurfacePlot::createRenderer is what pairs this renderer with its
    // item.
    synchronizeFrom(*static_cast<TableSurfacePlot*>(item)->sharedData());
}

void SurfacePlotRenderer::render(QRhiCommandBuffer* cb)
{
    renderFrame(cb, renderTarget());
}

void SurfacePlotRenderer::initializeResources(QRhi* rhi, QRhiRenderTarget* target)
{
    // Resources belong to the QRhi that made them, so they are released before the pointer
    // changes.
    if (m_rhi != rhi) {
        releaseResources();
        m_rhi = rhi;
    }
    // An existing pipeline object means setup has run, even if it failed. Without a target nothing
    // is created and a later call tries again.
    if (m_pipeline || !m_rhi || !target)
        return;

    // Dynamic, as updateDynamicBuffer requires; 64 bytes hold the 16 floats of one matrix.
    m_uniformBuffer.reset(m_rhi->newBuffer(QRhiBuffer::Dynamic, QRhiBuffer::UniformBuffer, quint32(kUniformBytes)));
    const bool uniformValid = m_uniformBuffer->create();
    m_vertexBuffer.reset(
        m_rhi->newBuffer(QRhiBuffer::Dynamic, QRhiBuffer::VertexBuffer, quint32(kInitialVertexBufferBytes)));
    m_vertexBufferValid = m_vertexBuffer->create();
    m_bindings.reset(m_rhi->newShaderResourceBindings());
    m_bindings->setBindings(
        {QRhiShaderResourceBinding::uniformBuffer(0, QRhiShaderResourceBinding::VertexStage, m_uniformBuffer.get())});
    const bool bindingsValid = m_bindings->create();
    if (!uniformValid || !m_vertexBufferValid || !bindingsValid)
        qCritical() << "TableSurfacePlot: failed to create its GPU buffers";

    const QShader vertexShader =
        loadShader(QStringLiteral(":/shaders/surfaceplot.vert.qsb"), "TableSurfacePlot: failed to load shader");
    const QShader fragmentShader =
        loadShader(QStringLiteral(":/shaders/surfaceplot.frag.qsb"), "TableSurfacePlot: failed to load shader");
    m_pipeline.reset(m_rhi->newGraphicsPipeline());
    m_pipeline->setShaderStages({{QRhiShaderStage::Vertex, vertexShader}, {QRhiShaderStage::Fragment, fragmentShader}});
    // Must stay in step with buildMesh, whose vertex order and joins make sense as a strip alone.
    m_pipeline->setTopology(QRhiGraphicsPipeline::TriangleStrip);
    // The surface can be seen from either side, so no triangle is dropped for its direction.
    m_pipeline->setCullMode(QRhiGraphicsPipeline::None);
    QRhiGraphicsPipeline::TargetBlend blend;
    blend.colorWrite =
        QRhiGraphicsPipeline::R | QRhiGraphicsPipeline::G | QRhiGraphicsPipeline::B | QRhiGraphicsPipeline::A;
    blend.enable = true;
    blend.srcColor = QRhiGraphicsPipeline::SrcAlpha;
    blend.dstColor = QRhiGraphicsPipeline::OneMinusSrcAlpha;
    blend.opColor = QRhiGraphicsPipeline::Add;
    // Colour is mixed by the source's alpha, while the alpha written is the source's own, whatever
    // the target held.
    blend.srcAlpha = QRhiGraphicsPipeline::One;
    blend.dstAlpha = QRhiGraphicsPipeline::Zero;
    blend.opAlpha = QRhiGraphicsPipeline::Add;
    m_pipeline->setTargetBlends({blend});
    m_pipeline->setDepthTest(true);
    m_pipeline->setDepthWrite(true);
    m_pipeline->setDepthOp(QRhiGraphicsPipeline::Less);
    QRhiVertexInputLayout layout;
    // A stride of 28 bytes, with the colour starting at byte 12 behind three position floats, as
    // buildMesh packs them.
    layout.setBindings({QRhiVertexInputBinding(quint32(kVertexBytes))});
    layout.setAttributes({QRhiVertexInputAttribute(0, 0, QRhiVertexInputAttribute::Float3, 0),
                          QRhiVertexInputAttribute(0, 1, QRhiVertexInputAttribute::Float4, 3 * sizeof(float))});
    m_pipeline->setVertexInputLayout(layout);
    m_pipeline->setShaderResourceBindings(m_bindings.get());
    // Ties the pipeline to this kind of target; targets passed to renderFrame later must be
    // compatible with it.
    m_pipeline->setRenderPassDescriptor(target->renderPassDescriptor());
    // Drawing with a pipeline that failed is undefined: such a plot only
    // clears. The pipeline object stays, so this is reported once per QRhi.
    const bool pipelineCreated = vertexShader.isValid() && fragmentShader.isValid() && m_pipeline->create();
    if (vertexShader.isValid() && fragmentShader.isValid() && !pipelineCreated)
        qCritical() << "TableSurfacePlot: failed to create its pipeline";
    // The vertex buffer's state is left out on purpose of this flag: ensureVertexCapacity can
    // still create that buffer later, whereas nothing retries the other parts.
    m_pipelineValid = pipelineCreated && uniformValid && bindingsValid;
}

void SurfacePlotRenderer::synchronizeFrom(const SurfacePlotSharedData& shared)
{
    QMutexLocker lock(&shared.mutex);
    const SurfaceTable& table = shared.state.table;
    // Camera changes alone never rebuild the vertices.
    if (!(table == m_table)) {
        // The comparison is by content, so a reload that read the same values causes no rebuild.
        // The assignment shares the lists and keeps the lock short.
        m_table = table;
        m_dirty = true;
    }
    m_camera = shared.state.camera;
}

bool SurfacePlotRenderer::ensureVertexCapacity(qint64 bytes)
{
    // The buffer is kept when a smaller mesh follows; it grows but does not shrink.
    if (m_vertexBufferValid && bytes <= m_vertexBuffer->size())
        return true;
    // Also reached when the size would suffice but the last create failed, which gives creation
    // another try.
    const qint64 size = vertexBufferSize(m_vertexBuffer->size(), bytes);
    if (size > 0) {
        m_vertexBuffer->destroy();
        m_vertexBuffer->setSize(quint32(size));
        m_vertexBufferValid = m_vertexBuffer->create();
        // A newly created buffer is empty, so the vertices must be written again even if the mesh
        // did not change.
        m_verticesUploaded = false;
        if (m_vertexBufferValid)
            return true;
    }
    if (!m_reportedBufferFailure)
        qCritical() << "TableSurfacePlot: no vertex buffer of" << bytes << "bytes; the surface is not drawn";
    m_reportedBufferFailure = true;
    return false;
}

void SurfacePlotRenderer::renderFrame(QRhiCommandBuffer* cb, QRhiRenderTarget* target)
{
    // Reset before any return, so that a frame without drawing reports 0 for both.
    m_uploadedBytes = 0;
    m_drawnVertices = 0;
    if (!target)
        return;
    if (m_dirty) {
        // Cleared even if the build fails: a table that is too large is not tried again in each
        // frame. buildMesh has then emptied m_vertices, which stops the drawing below.
        m_dirty = false;
        m_verticesUploaded = false;
        m_meshTooLarge = !buildMesh(expandGrid(m_table), m_vertices);
        if (m_meshTooLarge && !m_reportedMeshSize)
            qCritical() << "TableSurfacePlot: the table's mesh is larger than one vertex buffer; the surface is not"
                           " drawn";
        m_reportedMeshSize = m_reportedMeshSize || m_meshTooLarge;
    }

    const qint64 vertexCount = qint64(m_vertices.size()) / kFloatsPerVertex;
    const qint64 bytes = vertexCount * kVertexBytes;
    // The order matters: a pipeline exists only after the vertex buffer object was made, and
    // ensureVertexCapacity uses that object without a null check. It also runs last so that no
    // buffer grows for a frame that cannot draw.
    const bool draw = m_pipeline && m_pipelineValid && m_table.valid && vertexCount > 0 && ensureVertexCapacity(bytes);

    // Every frame records a pass: an emptied table or a new texture shows
    // the clear colour, never what the texture held before.
    QRhiResourceUpdateBatch* batch = nullptr;
    if (draw) {
        batch = m_rhi->nextResourceUpdateBatch();
        const QSize pixels = target->pixelSize();
        const QMatrix4x4 mvp =
            surfaceTransform(m_camera, pixels.height() < 1 ? 1.0f : float(pixels.width()) / pixels.height());
        // QMatrix4x4 stores its floats by column, the order shaders expect by default. The matrix
        // is written in every drawn frame since camera changes are not tracked.
        batch->updateDynamicBuffer(m_uniformBuffer.get(), 0, quint32(kUniformBytes), mvp.constData());
        m_uploadedBytes = kUniformBytes;
        if (!m_verticesUploaded) {
            batch->updateDynamicBuffer(m_vertexBuffer.get(), 0, quint32(bytes), m_vertices.data());
            m_verticesUploaded = true;
            m_uploadedBytes += bytes;
        }
    }
    // Passing the batch here puts the uploads ahead of the draw; it is null when nothing is drawn.
    // Depth is cleared to 1, the farthest value, so the Less test accepts the first fragment.
    cb->beginPass(target, kClearColor, {1.0f, 0}, batch);
    if (draw) {
        const QSize pixels = target->pixelSize();
        cb->setGraphicsPipeline(m_pipeline.get());
        cb->setViewport({0.0f, 0.0f, float(pixels.width()), float(pixels.height())});
        // Without an argument this takes the bindings of the pipeline set above, so it has to
        // follow that call.
        cb->setShaderResources();
        const QRhiCommandBuffer::VertexInput input(m_vertexBuffer.get(), 0);
        cb->setVertexInput(0, 1, &input);
        cb->draw(quint32(vertexCount));
        m_drawnVertices = vertexCount;
    }
    cb->endPass();
}
