/*
 * Turns logged samples into the vertices of a trace that follows new data. Samples pass from the
 * logger through a scratch ring and are then copied to the trace's ring or, when reduced, sorted
 * into pixel columns by add and written by writeOpenColumn; an unreduced rebuild fills the trace's
 * ring directly. A rebuild must come first, since append and trim continue from the open column
 * and the ring it leaves.
 */
#include "view/gpuplot/LiveTrace.h"

#include "service/datalogger/DataLogger.h"

#include <algorithm>
#include <utility>

namespace timeplot {

namespace {

// Rounds towards minus infinity, where C++ division rounds towards zero: -7 / 2 gives -3 with a
// remainder, the signs differ, and the result is -4.
qint64 floorDiv(qint64 a, qint64 b)
{
    const qint64 q = a / b;
    return a % b != 0 && (a < 0) != (b < 0) ? q - 1 : q;
}

qint64 ceilDiv(qint64 a, qint64 b)
{
    return -floorDiv(-a, b);
}

// Of n vertices in ascending x, how many lie left of x. Counted from the
// oldest: a trace that moves on has few of them.
template <typename At>
qsizetype countBelow(qsizetype n, At at, float x)
{
    qsizetype k = 0;
    while (k < n && at(k).x < x)
        ++k;
    return k;
}

// The first column a reduced trace keeps: that of the newest vertex before
// the window start, but none before the margin start's.
template <typename At>
qint64 firstKeptColumn(qsizetype n, At at, const LiveWindow& window)
{
    qint64 offset = window.marginStart - window.origin;
    const qsizetype before = countBelow(n, at, float(window.start - window.origin));
    if (before > 0)
        offset = std::max(offset, qint64(at(before - 1).x));
    return window.columnOf(offset);
}

// The newest `count` samples into the scratch ring; their number.
qsizetype fetch(const LiveTrace::Source& source, int count, TimestampMs origin)
{
    source.scratch->clear();
    RingSink sink(*source.scratch);
    sink.setTrailer(source.color);
    const qsizetype n = source.logger->writeNewestSeries(source.id, count, origin, sink);
    source.scratch->written(n);
    return source.scratch->size();
}

} // namespace

// The window length must not be zero. With 4 columns over 10 ms, offset 2 gives 8 / 10, column 0,
// and offset 3 gives 12 / 10, column 1; columnStart(1) is ceil(10 / 4) = 3 accordingly.
qint64 LiveWindow::columnOf(qint64 offset) const
{
    return floorDiv(offset * columns, windowMs);
}

qint64 LiveWindow::columnStart(qint64 column) const
{
    return ceilDiv(column * windowMs, columns);
}

TimestampMs LiveWindow::keepFrom() const
{
    if (columns == 0)
        return marginStart;
    // Rounded down to the start of the margin's column, so that a rebuild sees that column's
    // samples from its first one on.
    return origin + columnStart(columnOf(marginStart - origin));
}

void LiveTrace::rebuild(TraceRing& ring, const Source& source, const LiveWindow& window, int count)
{
    m_open = false;
    m_openChanged = false;
    m_openVertices = 0;
    m_ordinal = 0;
    ring.clear();
    if (window.columns == 0) {
        RingSink sink(ring);
        sink.setTrailer(source.color);
        ring.written(source.logger->writeNewestSeries(source.id, count, window.origin, sink));
        return;
    }
    const qsizetype n = fetch(source, count, window.origin);
    const Vertex* points = source.scratch->data();
    const qint64 first = firstKeptColumn(n, [points](qsizetype i) -> const Vertex& { return points[i]; }, window);
    for (qsizetype i = 0; i < n; ++i) {
        // The fetched samples may begin in columns older than the first one kept.
        if (window.columnOf(qint64(points[i].x)) >= first)
            add(ring, window, points[i]);
    }
    writeOpenColumn(ring);
}

void LiveTrace::append(TraceRing& ring, const Source& source, const LiveWindow& window, int count)
{
    if (count <= 0)
        return;
    const qsizetype n = fetch(source, count, window.origin);
    const std::span<const Vertex> points(source.scratch->data(), std::size_t(n));
    if (window.columns == 0) {
        ring.append(points);
        return;
    }
    for (const Vertex& point : points)
        add(ring, window, point);
    // Once for the whole batch, however many of its samples fell into the open column.
    writeOpenColumn(ring);
}

void LiveTrace::trim(TraceRing& ring, const LiveWindow& window)
{
    const auto at = [&ring](qsizetype i) -> const Vertex& { return ring.at(i); };
    const float keep = window.columns == 0
        ? float(window.marginStart - window.origin)
        : float(window.columnStart(firstKeptColumn(ring.size(), at, window)));
    // Whole columns go: the open one stays, or goes with all the others.
    ring.dropOldest(countBelow(ring.size(), at, keep));
    // The open column's vertices went too, so the next point must start a new column instead of
    // replacing vertices that are no longer there.
    if (ring.isEmpty()) {
        m_open = false;
        m_openVertices = 0;
    }
}

void LiveTrace::add(TraceRing& ring, const LiveWindow& window, const Vertex& point)
{
    const qint64 column = window.columnOf(qint64(point.x));
    // The ordinal identifies a sample, so that one which is both lowest and last, say, can be
    // recognised and written once.
    const Kept kept{m_ordinal++, point};
    if (!m_open || column != m_column) {
        // The finished column is written before its four kept samples are overwritten.
        writeOpenColumn(ring);
        m_open = true;
        m_openChanged = true;
        m_column = column;
        m_openVertices = 0;
        m_first = m_lowest = m_highest = m_last = kept;
        return;
    }
    if (point.y < m_lowest.vertex.y)
        m_lowest = kept;
    if (point.y > m_highest.vertex.y)
        m_highest = kept;
    m_last = kept;
    m_openChanged = true;
}

void LiveTrace::writeOpenColumn(TraceRing& ring)
{
    if (!m_open || !m_openChanged)
        return;
    m_openChanged = false;
    Kept kept[4] = {m_first, m_lowest, m_highest, m_last};
    // Puts the extremes in order of arrival, which also makes repeated samples neighbours. Values
    // 5, 9 keep the ordinals 0, 0, 1, 1, which the loop below reduces to two vertices.
    if (kept[1].ordinal > kept[2].ordinal)
        std::swap(kept[1], kept[2]);
    Vertex out[4];
    qsizetype n = 0;
    qint64 previous = -1;
    for (const Kept& k : kept) {
        if (k.ordinal == previous)
            continue;
        previous = k.ordinal;
        out[n++] = k.vertex;
    }
    // Relies on the open column's earlier vertices being the newest in the ring.
    ring.dropNewest(m_openVertices);
    ring.append({out, std::size_t(n)});
    m_openVertices = n;
}

} // namespace timeplot
