#include "view/gpuplot/TimePlotFrame.h"

#include "presenter/datalogger/DataLoggerPresenter.h"
#include "service/datalogger/SeriesSink.h"

using namespace timeplot;

namespace {

constexpr auto kIndex = PlotDataSource::INDEX_REALTIME_FIXED_WINDOW;

// Points go to vertices 1 .. n of the array, leaving room for the joins.
class VertexSink final : public SeriesSink
{
public:
    explicit VertexSink(VertexArray& vertices) : SeriesSink(sizeof(Vertex) / sizeof(float)), m_vertices(vertices) {}

    float* reserve(qsizetype points) override
    {
        m_vertices.resize(points + 2);
        return reinterpret_cast<float*>(m_vertices.data() + 1);
    }

private:
    VertexArray& m_vertices;
};

bool sameVertices(const std::vector<Vertex>& a, const std::vector<Vertex>& b)
{
    return a.size() == b.size() && std::equal(a.cbegin(), a.cend(), b.cbegin(), [](const Vertex& l, const Vertex& r) {
               return l.x == r.x && l.y == r.y && l.color == r.color;
           });
}

} // namespace

void TimePlotFrame::synchronize(const TimePlotInputs& inputs, const DataLoggerPresenter* presenter)
{
    m_inputs = inputs;
    if (!presenter) {
        layOut();
        return;
    }
    const IdList& ids = m_inputs.ids;

    ValueSpan range{m_inputs.valueMin, m_inputs.valueMax};
    if (m_inputs.autoscaleIndex >= 0 && m_inputs.autoscaleIndex < ids.size()) {
        const ValueRange autoscale = presenter->getValueRange(kIndex, ids.at(m_inputs.autoscaleIndex));
        range = {float(autoscale.min), float(autoscale.max)};
    }
    range = drawableValueRange(range.low, range.high);
    const double windowTotalTimeMs = presenter->windowTotalTimeMs();
    m_uniform = uniformBlock(windowTotalTimeMs, range);

    buildVerticalGrid(m_verticalLines, presenter->timePerDivisionMs(), windowTotalTimeMs, range);
    buildHorizontalGrid(m_horizontalLines, windowTotalTimeMs, range);
    buildCursorLine(m_cursorLine, presenter->followNewData(), presenter->cursorTimeMs(), presenter->windowEndTimeMs(),
                    range);
    buildVertices(m_gridScratch, m_horizontalLines, m_verticalLines, {}, {}, packColor(m_inputs.gridlineColor));
    if (!sameVertices(m_gridScratch, m_grid)) {
        m_grid.swap(m_gridScratch);
        m_gridUploaded.dirty = true;
    }

    const SeriesKey key{presenter,
                        presenter->followNewData(),
                        presenter->windowStartTimeMs(),
                        presenter->windowEndTimeMs(),
                        std::max(m_inputs.pixelWidth, 0),
                        presenter->dataGeneration()};
    const bool keyChanged = !m_seriesKeyValid || !(key == m_seriesKey);
    m_seriesKey = key;
    m_seriesKeyValid = true;

    m_records.resize(std::size_t(ids.size()));
    for (qsizetype i = 0; i < ids.size(); ++i) {
        SeriesRecord& record = m_records[std::size_t(i)];
        const KorvanId::Raw id = ids.at(i);
        if (id == 0) {
            // The record keeps its colour, which is never drawn.
            if (!record.vertices.isEmpty() || record.pulled) {
                record.vertices.resize(0);
                record.uploaded.dirty = true;
            }
            record.pulled = false;
            record.id = 0;
            continue;
        }
        const QColor color = i < m_inputs.colors.size() ? m_inputs.colors.at(i) : QColor(Qt::white);
        const quint32 packed = packColor(color);
        if (keyChanged || !record.pulled || record.id != id || record.packedColor != packed) {
            record.color = color;
            record.packedColor = packed;
            pullSeries(record, id, presenter);
        }
    }
    layOut();
}

void TimePlotFrame::pullSeries(SeriesRecord& record, KorvanId::Raw id, const DataLoggerPresenter* presenter)
{
    VertexSink sink(record.vertices);
    sink.setTrailer(record.packedColor);
    record.vertices.resize(0);
    const qsizetype n = presenter->writeTimeSeries(kIndex, id, m_seriesKey.columns, sink);
    record.vertices.resize(n > 0 ? n + 2 : 0);
    closeTrace(record.vertices);
    record.id = id;
    record.pulled = true;
    record.uploaded.dirty = true;
}

void TimePlotFrame::addPiece(std::span<const Vertex> vertices, Uploaded& uploaded)
{
    if (vertices.empty())
        return;
    const auto count = qsizetype(vertices.size());
    const bool changed = uploaded.dirty || uploaded.offset != m_vertexCount || uploaded.count != count;
    m_pieces.push_back({vertices, m_vertexCount, changed});
    m_pieceUploads.push_back(&uploaded);
    m_vertexCount += count;
}

void TimePlotFrame::layOut()
{
    m_pieces.clear();
    m_pieceUploads.clear();
    m_vertexCount = 0;
    addPiece(m_grid, m_gridUploaded);
    const IdList& ids = m_inputs.ids;
    // After the ids changed without a presenter some slots have no record yet.
    for (qsizetype i = 0; i < ids.size() && std::size_t(i) < m_records.size(); ++i) {
        if (ids.at(i) == 0)
            continue;
        SeriesRecord& record = m_records[std::size_t(i)];
        if (record.vertices.isEmpty())
            continue;
        addPiece(record.vertices.vertices(), record.uploaded);
    }
    // Records not laid out this time lose their place in the buffer.
    for (std::size_t i = 0; i < m_records.size(); ++i) {
        const bool placed = qsizetype(i) < ids.size() && ids.at(qsizetype(i)) != 0 && !m_records[i].vertices.isEmpty();
        if (!placed)
            m_records[i].uploaded.offset = -1;
    }
    if (m_grid.empty())
        m_gridUploaded.offset = -1;

    // The cursor group is joined to what comes before and left open.
    m_cursorScratch.clear();
    if (!m_cursorLine.empty()) {
        if (m_vertexCount > 0)
            m_cursorScratch.push_back({m_cursorLine.front().x, m_cursorLine.front().y, kTransparent});
        for (const LinePoint& p : m_cursorLine)
            m_cursorScratch.push_back({p.x, p.y, kCursorColor});
    }
    if (!sameVertices(m_cursorScratch, m_cursor)) {
        m_cursor.swap(m_cursorScratch);
        m_cursorUploaded.dirty = true;
    }
    addPiece(m_cursor, m_cursorUploaded);
    if (m_cursor.empty())
        m_cursorUploaded.offset = -1;
}

void TimePlotFrame::markUploaded()
{
    for (std::size_t p = 0; p < m_pieces.size(); ++p) {
        Uploaded& uploaded = *m_pieceUploads[p];
        uploaded.offset = m_pieces[p].offset;
        uploaded.count = qsizetype(m_pieces[p].vertices.size());
        uploaded.dirty = false;
        m_pieces[p].changed = false;
    }
}

std::vector<Vertex> TimePlotFrame::strip() const
{
    std::vector<Vertex> out;
    out.reserve(std::size_t(m_vertexCount));
    for (const Piece& piece : m_pieces)
        out.insert(out.end(), piece.vertices.begin(), piece.vertices.end());
    return out;
}
