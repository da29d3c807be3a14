/*
 * Decides when a series has enough points to reduce, and sizes list output.
 */
#include "service/datalogger/SeriesReduction.h"

namespace seriesreduction {

qsizetype reducedBound(const SeriesColumns& columns)
{
    return 4 * (qsizetype(columns.count) + 2);
}

bool reduces(const SeriesColumns& columns, const SampleRing& ring, qsizetype points)
{
    // The column search needs times in order; 10 columns give a bound of 4 * 12 = 48, so 49 points
    // reduce.
    return columns.count > 0 && columns.end > columns.start && ring.timesAscending() && points > reducedBound(columns);
}

float* ListSink::reserve(qsizetype points)
{
    m_out.resize(points * stride());
    return m_out.data();
}

} // namespace seriesreduction
