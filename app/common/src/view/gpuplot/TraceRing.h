#pragma once

#include "view/gpuplot/TimePlotGeometry.h"

#include <QtGlobal>

#include <memory>
#include <span>

namespace timeplot {

// Slots first .. first + count - 1 of a region of the vertex buffer.
struct SlotRun
{
    qsizetype first = 0;
    qsizetype count = 0;
};

// \brief The vertices of one trace, kept as a ring in its own region of the
// vertex buffer: new vertices go in at the head, old ones leave at the tail,
// and only what was written since the last upload is uploaded again.
//
// The region holds one slot more than the ring, a copy of slot 0, so that
// vertices that wrap past the end draw as two strips that still join: the
// first ends with that copy, the second starts at slot 0.
class TraceRing
{
public:
    [[nodiscard]] qsizetype size() const { return m_size; }
    [[nodiscard]] bool isEmpty() const { return m_size == 0; }
    [[nodiscard]] qsizetype capacity() const { return m_capacity; }
    // The region's slots: the ring and the copy of slot 0.
    [[nodiscard]] qsizetype slotCount() const { return m_capacity > 0 ? m_capacity + 1 : 0; }
    [[nodiscard]] const Vertex* data() const { return m_slots.get(); }
    // The i-th oldest vertex.
    [[nodiscard]] const Vertex& at(qsizetype i) const { return m_slots[std::size_t(slotOf(i))]; }

    void clear();
    // Empties the ring and returns room for n vertices in a row from slot 0,
    // with one slot beyond them; written() then says how many went in.
    // Keeps the memory when it fits and is not far too big.
    Vertex* startFill(qsizetype n);
    void written(qsizetype n);
    // At the head; the ring grows when they do not fit, and is then uploaded
    // whole.
    void append(std::span<const Vertex> vertices);
    void dropNewest(qsizetype n);
    void dropOldest(qsizetype n);

    // The vertices oldest first: one run, or two when they wrap.
    int drawRuns(SlotRun (&runs)[2]) const;
    // What to upload: the vertices written since markUploaded, or all of
    // them. One run, or two when they wrap or include slot 0.
    int uploadRuns(bool all, SlotRun (&runs)[2]) const;
    void markUploaded();

private:
    [[nodiscard]] qsizetype slotOf(qsizetype i) const
    {
        const qsizetype s = m_tail + i;
        return s >= m_capacity ? s - m_capacity : s;
    }
    void reallocate(qsizetype capacity);
    // The newest n vertices as slot runs, slot 0's copy included.
    int newestRuns(qsizetype n, SlotRun (&runs)[2]) const;

    std::unique_ptr<Vertex[]> m_slots;
    qsizetype m_capacity = 0;
    qsizetype m_tail = 0;
    qsizetype m_size = 0;
    // The newest m_written vertices changed since the last upload; all of
    // them after the ring moved in memory.
    qsizetype m_written = 0;
    bool m_rewritten = true;
};

} // namespace timeplot
