#pragma once

#include "core/KorvanId.h"
#include "service/datalogger/SeriesSink.h"
#include "service/datalogger/TimestampMs.h"
#include "view/gpuplot/TraceRing.h"

class DataLogger;

namespace timeplot {

// Series points written straight into a ring from its slot 0 on: x, y and
// the colour as the trailer word.
class RingSink final : public SeriesSink
{
public:
    explicit RingSink(TraceRing& ring) : SeriesSink(sizeof(Vertex) / sizeof(float)), m_ring(ring) {}

    float* reserve(qsizetype points) override { return reinterpret_cast<float*>(m_ring.startFill(points)); }

private:
    TraceRing& m_ring;
};

// What the traces of a plot that follows new data are drawn over. Their x
// is the time minus the origin, so that a vertex stays as it is while the
// window moves on.
struct LiveWindow
{
    TimestampMs origin = 0;
    TimestampMs start = 0;
    // The window start less the margin that the series of the plot carry
    // beyond it, so that a trace enters at the left edge.
    TimestampMs marginStart = 0;
    qint64 windowMs = 0;
    // Pixel columns the window is reduced to; 0 keeps every sample.
    int columns = 0;

    // Column c holds the offsets from the origin from ceil(c * windowMs /
    // columns) on, up to the next column's first: the columns stay where
    // they are while the window moves by whole milliseconds.
    [[nodiscard]] qint64 columnOf(qint64 offset) const;
    [[nodiscard]] qint64 columnStart(qint64 column) const;
    // The oldest time that a trace of this window may hold.
    [[nodiscard]] TimestampMs keepFrom() const;
};

// \brief One trace of a plot that follows new data, kept in a TraceRing:
// built once from the samples in its window, then given only the samples
// stored since, while the oldest leave as the window moves on. It holds
// what a rebuild for the same window would hold.
//
// Unreduced, every sample from the window's margin start on is a vertex.
// Reduced, each column keeps of its samples the first, the lowest, the
// highest and the last, in their order; completed columns never change and
// only the newest one is written again. Of the columns before the window
// start only the one of the newest sample there is kept, no further back
// than the margin.
class LiveTrace
{
public:
    // Where the samples come from; `scratch` holds them on their way.
    struct Source
    {
        const DataLogger* logger = nullptr;
        KorvanId id;
        quint32 color = 0;
        TraceRing* scratch = nullptr;
    };

    // Everything anew from the newest `count` held samples.
    void rebuild(TraceRing& ring, const Source& source, const LiveWindow& window, int count);
    // The newest `count` held samples came since the last call.
    void append(TraceRing& ring, const Source& source, const LiveWindow& window, int count);
    // Lets go of the oldest vertices that the window no longer holds.
    void trim(TraceRing& ring, const LiveWindow& window);

private:
    struct Kept
    {
        qint64 ordinal = 0;
        Vertex vertex{};
    };

    void add(TraceRing& ring, const LiveWindow& window, const Vertex& point);
    // Writes the open column's kept vertices in place of what it had.
    void writeOpenColumn(TraceRing& ring);

    bool m_open = false;
    // The open column took samples since it was last written.
    bool m_openChanged = false;
    qint64 m_column = 0;
    qint64 m_ordinal = 0;
    Kept m_first;
    Kept m_lowest;
    Kept m_highest;
    Kept m_last;
    // The open column's vertices, the newest of the ring.
    qsizetype m_openVertices = 0;
};

} // namespace timeplot
