#pragma once

#include "service/datalogger/TimestampMs.h"

#include <QtGlobal>

// \brief Memory that a series query of the data logger writes its points
// into: each point a time and a value as floats, the next point `stride`
// floats further on, so that a caller can have them written straight into
// records of its own (a vertex, say) with room after the pair.
class SeriesSink
{
public:
    explicit SeriesSink(qsizetype stride) : m_stride(stride) {}
    virtual ~SeriesSink() = default;
    SeriesSink(const SeriesSink&) = delete;
    SeriesSink& operator=(const SeriesSink&) = delete;

    [[nodiscard]] qsizetype stride() const { return m_stride; }
    // With a stride of 3 or more, a 32-bit word written after each pair. A
    // sink with a trailer gives room for at least one float beyond the last
    // point's, which the query may overwrite.
    void setTrailer(quint32 word)
    {
        m_trailer = word;
        m_hasTrailer = m_stride >= 3;
    }
    [[nodiscard]] bool hasTrailer() const { return m_hasTrailer; }
    [[nodiscard]] quint32 trailer() const { return m_trailer; }
    // Room for at least `points` points; called at most once per query,
    // before the first point is written. The query returns how many it wrote.
    virtual float* reserve(qsizetype points) = 0;

private:
    qsizetype m_stride;
    quint32 m_trailer = 0;
    bool m_hasTrailer = false;
};

// Columns over start..end (one per pixel of a plot) to which a series query
// may reduce its samples: of the samples within a column it keeps the first,
// the lowest, the highest and the last, in their order, which draws the same
// line as all of them at that width. Samples before start count as one
// column, those after end as another. No reduction when count is below 1,
// the window has no width, the times are not in order, or the series has no
// more points than the reduction would keep.
struct SeriesColumns
{
    TimestampMs start = 0;
    TimestampMs end = 0;
    int count = 0;
};
