/*
 * Works out what a time plot shows and which vertices the GPU still lacks. synchronize builds the
 * grid and the cursor, then fills the traces in one of two ways: followLive extends kept rings
 * with new samples, while pullSeries asks the presenter for whole series. layOut then gives each
 * piece a place in one shared vertex buffer and lists the draws. The renderer takes uploads after
 * that and confirms them with markUploaded, which the next comparison builds on.
 */
#include "view/gpuplot/TimePlotFrame.h"

#include "presenter/datalogger/DataLoggerPresenter.h"
#include "service/datalogger/DataLogger.h"

#include <algorithm>

using namespace timeplot;

namespace {

constexpr auto kIndex = PlotDataSource::INDEX_REALTIME_FIXED_WINDOW;

// The origin of the live traces moves on in steps of this many ms, each
// step drawing them anew. Offsets from it stay exact as floats (below 2^24)
// for windows of up to three hours and more.
constexpr TimestampMs kOriginStepMs = TimestampMs(1) << 22;

bool sameVertices(const std::vector<Vertex>& a, const std::vector<Vertex>& b)
{
    return a.size() == b.size() && std::equal(a.cbegin(), a.cend(), b.cbegin(), [](const Vertex& l, const Vertex& r) {
               return l.x == r.x && l.y == r.y && l.color == r.color;
           });
}

// Rounds down for negative times too: -5 with a step of 4 has the quotient -1 and a remainder, so
// it becomes -2 * 4 = -8.
TimestampMs floorToStep(TimestampMs t, TimestampMs step)
{
    const TimestampMs q = t / step;
    return (t % step != 0 && t < 0 ? q - 1 : q) * step;
}

} // namespace

void TimePlotFrame::LinePiece::takeScratch()
{
    // Equal vertices leave the dirty flag as it is, so a change that was not uploaded yet is not
    // forgotten.
    if (sameVertices(scratch, vertices))
        return;
    // Swapping copies nothing and keeps both allocations for the next round.
    vertices.swap(scratch);
    dirty = true;
}

void TimePlotFrame::synchronize(const TimePlotInputs& inputs, const DataLoggerPresenter* presenter)
{
    m_inputs = inputs;
    // The pieces built earlier stay; only their places and draws are worked out again for the
    // current ids.
    if (!presenter) {
        layOut();
        return;
    }
    const IdList& ids = m_inputs.ids;

    ValueSpan range{m_inputs.valueMin, m_inputs.valueMax};
    // An index outside the list, such as -1, selects the fixed limits. Otherwise the range of that
    // one slot scales all traces.
    if (m_inputs.autoscaleIndex >= 0 && m_inputs.autoscaleIndex < ids.size()) {
        const ValueRange autoscale = presenter->getValueRange(kIndex, ids.at(m_inputs.autoscaleIndex));
        range = {float(autoscale.min), float(autoscale.max)};
    }
    range = drawableValueRange(range.low, range.high);
    const double windowTotalTimeMs = presenter->windowTotalTimeMs();
    m_uniform = uniformBlock(windowTotalTimeMs, range);

    // The grid moves with the window: it changes with the window's length,
    // the division, the range or its colour only.
    const GridKey gridKey{presenter->timePerDivisionMs(), windowTotalTimeMs, range.low, range.high,
                          packColor(m_inputs.gridlineColor)};
    if (gridKey != m_gridKey) {
        m_gridKey = gridKey;
        buildVerticalGrid(m_verticalLines, gridKey.division, windowTotalTimeMs, range);
        buildHorizontalGrid(m_horizontalLines, windowTotalTimeMs, range);
        buildVertices(m_grid.scratch, m_horizontalLines, m_verticalLines, {}, {}, gridKey.color);
        m_grid.takeScratch();
    }
    buildCursorLine(m_cursorLine, presenter->followNewData(), presenter->cursorTimeMs(), presenter->windowEndTimeMs(),
                    range);
    // The cursor line is rebuilt each time, as it moves within the window; takeScratch spares the
    // upload if it came out the same.
    m_cursor.scratch.clear();
    for (const LinePoint& p : m_cursorLine)
        m_cursor.scratch.push_back({p.x, p.y, kCursorColor});
    m_cursor.takeScratch();

    m_records.resize(std::size_t(ids.size()));
    // followLive declines when the logger's samples are not in order, and the series are pulled
    // instead. Each way invalidates the other's key, so that switching back starts from fresh
    // data.
    if (presenter->followNewData() && followLive(presenter, range)) {
        m_seriesKeyValid = false;
    } else {
        m_live.valid = false;
        pullSeries(presenter);
    }
    layOut();
}

// Reports whether the trace must be made anew. The colour counts as well as the id, because every
// vertex carries it; a slot beyond the colour list is white.
bool TimePlotFrame::assign(SeriesRecord& record, qsizetype i, KorvanId::Raw id)
{
    const QColor color = i < m_inputs.colors.size() ? m_inputs.colors.at(i) : QColor(Qt::white);
    // Packing converts a colour of another spec; most frames keep theirs.
    const quint32 packed = color == record.color && record.id != 0 ? record.packedColor : packColor(color);
    const bool changed = record.id != id || record.packedColor != packed;
    record.color = color;
    record.packedColor = packed;
    record.id = id;
    return changed;
}

void TimePlotFrame::empty(SeriesRecord& record)
{
    // The record keeps its colour, which is never drawn.
    record.vertices.clear();
    record.pulled = false;
    record.live = false;
    record.id = 0;
}

// Brings the traces up to date for a window that follows new data, by appending where the logger's
// counters prove that nothing else happened and by rebuilding otherwise. Returns false before
// changing any trace if the samples are not ordered by time.
bool TimePlotFrame::followLive(const DataLoggerPresenter* presenter, ValueSpan range)
{
    const DataLogger& logger = presenter->dataLogger();
    const TimestampMs start = kv::timestampFromDouble(presenter->windowStartTimeMs());
    const TimestampMs end = kv::timestampFromDouble(presenter->windowEndTimeMs());
    LiveWindow window;
    window.start = start;
    window.marginStart = kv::clampTimestamp(start - DataLoggerPresenter::SeriesMarginMs);
    const DataLogger::AppendState state = logger.appendState(window.marginStart);
    if (!state.ordered)
        return false;
    window.windowMs = end - start;
    // Reduced, as the presenter's series, when the samples outnumber what
    // the columns keep.
    const int pixels = std::max(m_inputs.pixelWidth, 0);
    // A column yields up to 4 vertices: 100 pixels reduce from 409 samples on, since 4 * (100 + 2)
    // = 408.
    const bool reduce = pixels > 0 && window.windowMs > 0 && qsizetype(state.since) > 4 * (qsizetype(pixels) + 2);
    window.columns = reduce ? pixels : 0;
    window.origin = floorToStep(window.marginStart, kOriginStepMs);
    TimestampMs drawnEnd = end;
    if (reduce) {
        // The columns meet the pixels' edges as those of a window that
        // starts at a column: the window moves by whole columns, to the
        // nearest.
        const qint64 offset = start - window.origin;
        // Compares the offset with the middle of its column. With 10 ms columns, offset 1234 stays
        // at 1230 because 2468 is not above 1230 + 1240, while 1236 gives 2472 and moves to 1240.
        qint64 column = window.columnOf(offset);
        if (2 * offset > window.columnStart(column) + window.columnStart(column + 1))
            ++column;
        window.start = window.origin + window.columnStart(column);
        // Taken again from the moved start, so that the margin keeps its length.
        window.marginStart = window.start - DataLoggerPresenter::SeriesMarginMs;
        drawnEnd = window.start + window.windowMs;
    }

    const qint64 width = window.windowMs > 0 ? window.windowMs : 1;
    // Live vertices hold times relative to the origin, so scrolling changes this block and not the
    // vertices. With the origin at 4194304, a 10000 ms window that ends at 4204304 spans 0 to
    // 10000.
    m_originUniform = {float(drawnEnd - width - window.origin), float(drawnEnd - window.origin), range.low,
                       range.high};

    const LiveKey key{presenter, window.windowMs, window.columns, window.origin};
    const quint64 appended = state.stored - m_live.stored;
    const TimestampMs keepFrom = window.keepFrom();
    // Appending is enough if the key is unchanged, the window did not move back, the generation
    // rose by exactly the number of samples stored, and all of those lie within the counted span.
    // The last condition also keeps the count within int for the call below.
    bool onlyAppended = m_live.valid && m_live.key == key && window.start >= m_live.start
        && state.generation - m_live.generation == appended && appended <= quint64(state.since);
    // A full logger drops its oldest samples for new ones: where the window
    // holds them, only a rebuild knows which went.
    if (appended > 0 && state.full && state.oldest >= keepFrom)
        onlyAppended = false;
    m_live = {true, key, state.generation, state.stored, window.start};
    // What a rebuild takes: every held sample from the oldest kept time on.
    int since = -1;
    // Asked for when the first trace needs a rebuild and then shared by the others. Reduced traces
    // start at a column's first millisecond, which differs from the time of the earlier query, so
    // they count again.
    const auto heldSince = [&] {
        if (since < 0)
            since = reduce ? logger.appendState(keepFrom).since : state.since;
        return since;
    };

    forEachTrace([&](SeriesRecord& record, KorvanId::Raw id, bool changed) {
        const LiveTrace::Source source{&logger, KorvanId(id), record.packedColor, &m_scratch};
        if (!onlyAppended || changed || !record.live) {
            record.liveTrace.rebuild(record.vertices, source, window, heldSince());
        } else {
            record.liveTrace.append(record.vertices, source, window, int(appended));
            // After appending, because the newest vertex before the window start, which decides
            // what is kept, may be among those just added.
            record.liveTrace.trim(record.vertices, window);
        }
        record.live = true;
        record.pulled = false;
    });
    return true;
}

void TimePlotFrame::pullSeries(const DataLoggerPresenter* presenter)
{
    const SeriesKey key{presenter,
                        presenter->followNewData(),
                        presenter->windowStartTimeMs(),
                        presenter->windowEndTimeMs(),
                        std::max(m_inputs.pixelWidth, 0),
                        presenter->dataGeneration()};
    const bool keyChanged = !m_seriesKeyValid || !(key == m_seriesKey);
    // Stored before the traces are visited, since pullRecord reads the column count from it.
    m_seriesKey = key;
    m_seriesKeyValid = true;

    forEachTrace([&](SeriesRecord& record, KorvanId::Raw id, bool changed) {
        if (keyChanged || changed || !record.pulled)
            pullRecord(record, id, presenter);
    });
}

void TimePlotFrame::pullRecord(SeriesRecord& record, KorvanId::Raw id, const DataLoggerPresenter* presenter)
{
    record.vertices.clear();
    RingSink sink(record.vertices);
    sink.setTrailer(record.packedColor);
    record.vertices.written(presenter->writeTimeSeries(kIndex, id, m_seriesKey.columns, sink));
    record.pulled = true;
    record.live = false;
}

bool TimePlotFrame::laidOut(qsizetype i) const
{
    // After the ids changed without a presenter some slots have no record yet.
    const IdList& ids = m_inputs.ids;
    return i < ids.size() && std::size_t(i) < m_records.size() && ids.at(i) != 0
        && !m_records[std::size_t(i)].vertices.isEmpty();
}

void TimePlotFrame::layOut()
{
    // Traces first, so that the grid's and the cursor's sizes move no trace.
    qsizetype offset = 0;
    // An empty piece gets the default region, whose negative offset marks it as not placed in
    // later checks.
    const auto place = [&offset](Region& region, qsizetype size) {
        if (size == 0) {
            region = {};
            return;
        }
        region.offset = offset;
        offset += size;
    };
    for (std::size_t i = 0; i < m_records.size(); ++i) {
        SeriesRecord& record = m_records[i];
        // Reserves all slots of the ring and not just the filled ones, so a trace that gains
        // vertices moves nothing until its ring changes size. Two rings of 1024 slots, a grid of
        // 200 vertices and a cursor of 2 start at 0, 1024, 2048 and 2248, 2250 in all.
        place(record.region, laidOut(qsizetype(i)) ? record.vertices.slotCount() : 0);
    }
    place(m_grid.region, qsizetype(m_grid.vertices.size()));
    place(m_cursor.region, qsizetype(m_cursor.vertices.size()));
    m_bufferVertexCount = offset;

    m_draws.clear();
    m_vertexCount = 0;
    const auto draw = [this](qsizetype first, qsizetype count, Axis axis) {
        if (count == 0)
            return;
        m_draws.push_back({first, count, axis});
        m_vertexCount += count;
    };
    // Draw order is independent of buffer order: the grid lies beneath the traces and the cursor
    // on top.
    draw(m_grid.region.offset, qsizetype(m_grid.vertices.size()), Axis::WindowEnd);
    for (std::size_t i = 0; i < m_records.size(); ++i) {
        const SeriesRecord& record = m_records[i];
        if (record.region.offset < 0)
            continue;
        SlotRun runs[2];
        const int n = record.vertices.drawRuns(runs);
        // A ring that wraps around is drawn as two strips. Live traces measure x from the origin,
        // the others from the window end, and the axis tells the renderer which uniform block
        // fits.
        for (int r = 0; r < n; ++r)
            draw(record.region.offset + runs[r].first, runs[r].count, record.live ? Axis::Origin : Axis::WindowEnd);
    }
    draw(m_cursor.region.offset, qsizetype(m_cursor.vertices.size()), Axis::WindowEnd);
}

// The returned spans point into the pieces' own storage and into a list reused by the next call,
// so they must be consumed before the frame is synchronized or asked again.
std::span<const TimePlotFrame::Upload> TimePlotFrame::uploads(bool everything)
{
    m_uploads.clear();
    const auto addLines = [&](const LinePiece& piece) {
        const Region& region = piece.region;
        if (region.offset >= 0 && (everything || piece.dirty || region.uploadedOffset != region.offset))
            m_uploads.push_back({region.offset, piece.vertices});
    };
    addLines(m_grid);
    for (const SeriesRecord& record : m_records) {
        const Region& region = record.region;
        if (region.offset < 0)
            continue;
        SlotRun runs[2];
        // A trace that moved within the buffer is uploaded in full, since its new place holds
        // other data.
        const int n = record.vertices.uploadRuns(everything || region.uploadedOffset != region.offset, runs);
        for (int r = 0; r < n; ++r)
            m_uploads.push_back({region.offset + runs[r].first,
                                 {record.vertices.data() + runs[r].first, std::size_t(runs[r].count)}});
    }
    addLines(m_cursor);
    return m_uploads;
}

// To be called once the uploads are queued; calling it earlier would make the frame skip data that
// the buffer lacks.
void TimePlotFrame::markUploaded()
{
    const auto mark = [](Region& region) { region.uploadedOffset = region.offset; };
    mark(m_grid.region);
    m_grid.dirty = false;
    mark(m_cursor.region);
    m_cursor.dirty = false;
    for (SeriesRecord& record : m_records) {
        mark(record.region);
        record.vertices.markUploaded();
    }
}

// Lists the vertices in draw order with x measured from the left edge of the window. Subtracting
// each block's own start makes live and pulled traces comparable.
std::vector<Vertex> TimePlotFrame::drawnVertices() const
{
    std::vector<Vertex> out;
    out.reserve(std::size_t(m_vertexCount));
    const auto add = [&out](const Vertex* vertices, qsizetype count, const UniformBlock& block) {
        for (qsizetype i = 0; i < count; ++i)
            out.push_back({vertices[i].x - block.timeStart, vertices[i].y, vertices[i].color});
    };
    add(m_grid.vertices.data(), qsizetype(m_grid.vertices.size()), m_uniform);
    for (const SeriesRecord& record : m_records) {
        if (record.region.offset < 0)
            continue;
        SlotRun runs[2];
        const int n = record.vertices.drawRuns(runs);
        const UniformBlock& block = record.live ? m_originUniform : m_uniform;
        add(record.vertices.data() + runs[0].first, runs[0].count, block);
        // The second strip starts with the vertex the first ended with.
        if (n == 2)
            add(record.vertices.data() + 1, runs[1].count - 1, block);
    }
    add(m_cursor.vertices.data(), qsizetype(m_cursor.vertices.size()), m_uniform);
    return out;
}
