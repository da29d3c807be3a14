/*
 * Keeps a trace's vertices in a circular array and tracks which slots the GPU copy still lacks.
 * Filling, appending and dropping move the tail, size and written count; drawRuns() and
 * uploadRuns() turn these into slot ranges. Whoever uploads those ranges calls markUploaded()
 * afterwards, or they are reported again.
 */
#include "view/gpuplot/TraceRing.h"

#include <algorithm>
#include <bit>

namespace timeplot {

namespace {

constexpr qsizetype kMinimumCapacity = 64;

} // namespace

// Unrolls the vertices so that the oldest lands in slot 0. at() still reads the old array through
// the old tail and capacity, so those change only after the copy.
void TraceRing::reallocate(qsizetype capacity)
{
    auto grown = std::make_unique_for_overwrite<Vertex[]>(std::size_t(capacity + 1));
    for (qsizetype i = 0; i < m_size; ++i)
        grown[std::size_t(i)] = at(i);
    m_slots = std::move(grown);
    m_capacity = capacity;
    m_tail = 0;
    if (m_size > 0)
        m_slots[std::size_t(m_capacity)] = m_slots[0];
    m_rewritten = true;
}

void TraceRing::clear()
{
    m_size = 0;
    m_tail = 0;
    m_written = 0;
    m_rewritten = true;
}

Vertex* TraceRing::startFill(qsizetype n)
{
    n = std::max<qsizetype>(n, 0);
    m_size = 0;
    m_tail = 0;
    // With room to grow, for a ring that appends next.
    const qsizetype wanted = std::max(2 * n, kMinimumCapacity);
    // For n = 100 a capacity from 100 to 400 is kept; anything else becomes 200. The size is
    // already 0, so no old vertices are copied.
    if (m_capacity < n || m_capacity > 2 * wanted)
        reallocate(wanted);
    m_rewritten = true;
    return m_slots.get();
}

void TraceRing::written(qsizetype n)
{
    m_size = std::clamp<qsizetype>(n, 0, m_capacity);
    m_written = m_size;
    if (m_size > 0)
        m_slots[std::size_t(m_capacity)] = m_slots[0];
}

void TraceRing::append(std::span<const Vertex> vertices)
{
    const auto n = qsizetype(vertices.size());
    if (n == 0)
        return;
    // With capacity 64, 60 vertices and 10 more, the ring grows to 128.
    if (m_size + n > m_capacity)
        reallocate(std::max({2 * m_capacity, qsizetype(std::bit_ceil(quint64(m_size + n))), kMinimumCapacity}));
    const qsizetype head = slotOf(m_size);
    const qsizetype firstPart = std::min(n, m_capacity - head);
    std::copy_n(vertices.data(), firstPart, m_slots.get() + head);
    std::copy_n(vertices.data() + firstPart, n - firstPart, m_slots.get());
    // Slot 0 was just written, so its copy past the end must follow.
    if (head == 0 || firstPart < n)
        m_slots[std::size_t(m_capacity)] = m_slots[0];
    m_size += n;
    m_written = std::min(m_written + n, m_size);
}

void TraceRing::dropNewest(qsizetype n)
{
    n = std::clamp<qsizetype>(n, 0, m_size);
    m_size -= n;
    // The dropped vertices are the newest, so they come off the written count first.
    m_written = std::max<qsizetype>(m_written - n, 0);
}

void TraceRing::dropOldest(qsizetype n)
{
    n = std::clamp<qsizetype>(n, 0, m_size);
    if (n == 0)
        return;
    m_tail = slotOf(n);
    m_size -= n;
    m_written = std::min(m_written, m_size);
}

int TraceRing::drawRuns(SlotRun (&runs)[2]) const
{
    if (m_size == 0)
        return 0;
    if (m_tail + m_size <= m_capacity) {
        runs[0] = {m_tail, m_size};
        return 1;
    }
    // The first run ends with the copy of slot 0, where the second starts.
    const qsizetype firstPart = m_capacity - m_tail;
    // Capacity 64, tail 60 and size 10 give slots 60 to 64 and 0 to 5.
    runs[0] = {m_tail, firstPart + 1};
    runs[1] = {0, m_size - firstPart};
    return 2;
}

int TraceRing::newestRuns(qsizetype n, SlotRun (&runs)[2]) const
{
    if (n <= 0)
        return 0;
    const qsizetype first = slotOf(m_size - n);
    if (first + n > m_capacity) {
        const qsizetype firstPart = m_capacity - first;
        runs[0] = {first, firstPart + 1};
        runs[1] = {0, n - firstPart};
        return 2;
    }
    runs[0] = {first, n};
    // Slot 0's copy counts only where the vertices wrap.
    if (first != 0 || m_tail + m_size <= m_capacity)
        return 1;
    // The range starts exactly at slot 0 while older vertices sit at the end of the array: the
    // first draw run ends with the copy, so it is uploaded too.
    runs[1] = {m_capacity, 1};
    return 2;
}

int TraceRing::uploadRuns(bool all, SlotRun (&runs)[2]) const
{
    return newestRuns(all || m_rewritten ? m_size : m_written, runs);
}

void TraceRing::markUploaded()
{
    m_written = 0;
    m_rewritten = false;
}

} // namespace timeplot
