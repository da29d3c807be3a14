/*
 * Answers queries on the ring's samples: single values, ranges, time series and x/y pairs. The
 * public methods that read the ring take the read lock, and the helpers ending in Locked rely on
 * their caller holding it. A series query turns the id into a column, finds the range of samples,
 * reserves an upper bound of points in the sink and writes through a point writer, either each
 * sample with a value or a reduced set. The value and series queries apply the display unit
 * conversion on the way out, while the ring keeps unconverted values.
 */
#include "service/datalogger/DataLogger.h"

#include "core/InternalCheck.h"
#include "service/channels/ChannelManager.h"
#include "service/datalogger/SeriesReduction.h"

#include <QReadLocker>

#include <algorithm>
#include <cmath>
#include <type_traits>
#include <utility>

using seriesreduction::ColumnReducer;
using seriesreduction::ListSink;
using seriesreduction::reducedBound;
using seriesreduction::reduces;
using seriesreduction::withPointWriter;

namespace {

[[nodiscard]] double convert(const std::optional<ConversionValue>& conversion, double value)
{
    return conversion ? conversion->apply(value) : value;
}

} // namespace

int DataLogger::channelIndexLocked(KorvanId id) const
{
    // Allocations outlive clear while the arrays do not: only an index with
    // arrays behind it is a stored channel.
    const int c = m_channelIndex.value(id, -1);
    if (c < 0 || c >= m_ring.storedChannelCount())
        return -1;
    // Checked once here, so that callers can index the ring's arrays with the returned column.
    KV_CHECK(m_ring.channelCount() == m_channelAllocations.size());
    m_ring.checkRing();
    m_ring.checkChannel(c);
    return c;
}
DataLogger::Conversion DataLogger::conversion(KorvanId id) const
{
    return m_channelManager ? m_channelManager->displayUnitConversion(id) : std::nullopt;
}

// Returns 0.0 for a missing value as well as for a real zero; latestValue tells the two apart.
double DataLogger::getLatestValue(KorvanId id) const
{
    return latestValue(id).value_or(0.0);
}

double DataLogger::getValueAtTime(KorvanId id, TimestampMs time) const
{
    return valueAtTime(id, time).value_or(0.0);
}

std::optional<double> DataLogger::latestValue(KorvanId id) const
{
    QReadLocker locker(&m_lock);
    // Looked up without asking for arrays, unlike channelIndexLocked: clearing the ring drops the
    // arrays but not the last values, so a channel can still have a latest value.
    const int c = m_channelIndex.value(id, -1);
    if (c < 0)
        return std::nullopt;
    const double latest = m_ring.latestValue(c);
    // A channel starts with NaN as its last value, which means that none has arrived yet.
    if (std::isnan(latest))
        return std::nullopt;
    return convert(conversion(id), latest);
}

std::optional<double> DataLogger::valueAtTime(KorvanId id, TimestampMs time) const
{
    QReadLocker locker(&m_lock);
    const int c = channelIndexLocked(id);
    if (c < 0)
        return std::nullopt;
    // Samples without a value are passed over, and in a tie the earlier sample wins: with values
    // at 100 and 200, time 150 gives the one at 100 and time 160 the one at 200. A negative result
    // means the channel has no value at all.
    const int k = m_ring.nearestSample(c, kv::clampTimestamp(time));
    if (k < 0)
        return std::nullopt;
    return convert(conversion(id), m_ring.valueAt(c, k));
}

ValueRange DataLogger::getValueRange(KorvanId id) const
{
    QReadLocker locker(&m_lock);
    ValueRange range{0.0, 100.0};
    const int c = m_channelIndex.value(id, -1);
    if (c >= 0 && m_ring.range(c)) {
        const ValueRange& stored = *m_ring.range(c);
        // Five percent on each side: 20 to 60 becomes 18 to 62. A channel constantly at 5 is
        // stored as 0 to 5 by recomputeRange, so it still gets a range with some width, -0.25 to
        // 5.25.
        const double pad = (stored.max - stored.min) * 0.05;
        range = ValueRange{stored.min - pad, stored.max + pad};
    }
    if (m_channelManager) {
        range.min = m_channelManager->value(id.raw(), range.min);
        range.max = m_channelManager->value(id.raw(), range.max);
    }
    return range;
}
quint64 DataLogger::generation() const
{
    // Takes no lock, so appendState can call it while holding the read lock.
    return m_generation.load(std::memory_order_acquire);
}

// Returns the number of points written, not of floats; an unknown channel gives 0 and leaves the
// sink alone. Times are written relative to end, so those inside the window are zero or negative.
qsizetype DataLogger::windowSeriesLocked(KorvanId id, TimestampMs start, TimestampMs end, TimestampMs margin,
                                         const SeriesColumns& columns, SeriesSink& sink, bool withTime) const
{
    const int c = channelIndexLocked(id);
    if (c < 0)
        return 0;
    const Conversion conv = conversion(id);
    const float* values = m_ring.values(c);
    const TimestampMs* times = m_ring.times();
    // Clamped before the margin is applied, so that extreme arguments do not enter the sums as
    // they are.
    start = kv::clampTimestamp(start);
    end = kv::clampTimestamp(end);
    margin = kv::clampTimestamp(margin);
    const TimestampMs lo = start - margin;
    const TimestampMs hi = end + margin;
    // Plain names: lambdas below capture them, which bindings may not be.
    const std::pair<int, int> positions = m_ring.windowPositions(lo, hi);
    // Positions count from the oldest sample, and k1 is one past the last. With unsorted times
    // they span the whole ring, so the difference is only an upper bound.
    const int k0 = positions.first;
    const int k1 = positions.second;
    const bool reduce = reduces(columns, m_ring, k1 - k0);
    const qsizetype bound = reduce ? reducedBound(columns) : k1 - k0;
    // With times, room for the flat line that stands in for a short series.
    float* const out = sink.reserve(withTime ? std::max<qsizetype>(bound, 2) : bound);
    return withPointWriter(out, sink, withTime, end, conv, [&](auto& writer) -> qsizetype {
        if (reduce) {
            // Only sorted times are reduced, so every position is inside.
            ColumnReducer(columns, m_ring, c, writer).oldestFirst(k0, k1);
        } else if (m_ring.timesAscending()) {
            // Every position lies inside the window: two runs of the arrays.
            if (k1 > k0) {
                const int a = m_ring.arrayIndex(k0);
                // With 10 samples held, the oldest at array index 7, positions 1 to 5 begin at
                // index 8: the first run takes indexes 8 and 9, the second the remaining three
                // from index 0. A window that does not wrap leaves the second run empty.
                const int firstPart = std::min(k1 - k0, m_ring.size() - a);
                writer.putRunIfValue(times, values, a, firstPart, 1, true);
                writer.putRunIfValue(times, values, 0, k1 - k0 - firstPart, 1, true);
            }
        } else {
            // Unsorted times: each sample is tested against the widened window on its own.
            m_ring.forEachArrayIndex(k0, k1, [&](int i) {
                const TimestampMs t = times[i];
                if (t >= lo && t <= hi)
                    writer.putIfValue(t, values[i]);
            });
        }
        // One point or none draws no line, so a flat one at the latest value replaces it. For
        // start 1000 and end 5000 the points lie at -4000 and 0; the margin is left out.
        if (withTime && writer.written() <= 1) {
            const double last = m_ring.latestValue(c);
            const float latest = std::isnan(last) ? 0.0f : float(convert(conv, last));
            // A second writer begins at the start of the reserved room again and overwrites a
            // point already written there.
            std::remove_reference_t<decltype(writer)> line(out, sink, end, conv);
            line.putConverted(float(start - end), latest);
            line.putConverted(0.0f, latest);
            return 2;
        }
        return writer.written();
    });
}

// Writes the newest sample first. end is the origin of the times and, less span, the lower limit;
// it is no upper limit, so samples later than end are included.
qsizetype DataLogger::recentSeriesLocked(KorvanId id, TimestampMs end, TimestampMs span, const SeriesColumns& columns,
                                         SeriesSink& sink, bool withTime) const
{
    const int c = channelIndexLocked(id);
    if (c < 0)
        return 0;
    const Conversion conv = conversion(id);
    const float* values = m_ring.values(c);
    const TimestampMs* times = m_ring.times();
    end = kv::clampTimestamp(end);
    const TimestampMs oldest = end - kv::clampTimestamp(span);
    // The walk stops at the first sample older than the span.
    int n = 0;
    if (m_ring.timesAscending()) {
        // With 10 samples and the first one inside the span at position 6, the newest 4 are taken.
        n = m_ring.size() - m_ring.firstAtOrAfter(oldest);
    } else {
        m_ring.forEachArrayIndexNewestFirst([&](int i) {
            if (times[i] < oldest)
                return false;
            ++n;
            return true;
        });
    }
    const bool reduce = reduces(columns, m_ring, n);
    float* const out = sink.reserve(reduce ? reducedBound(columns) : n);
    return withPointWriter(out, sink, withTime, end, conv, [&](auto& writer) -> qsizetype {
        if (reduce) {
            ColumnReducer(columns, m_ring, c, writer).newestFirst(m_ring.size() - n, m_ring.size());
        } else if (n > 0) {
            // Newest first: down from the newest, then down from the end.
            const int newest = m_ring.arrayIndex(m_ring.size() - 1);
            // With 10 samples and the newest at array index 2, five samples are indexes 2, 1, 0
            // and then 9, 8. In a ring that has not wrapped, the first run covers all of them.
            const int firstPart = std::min(n, newest + 1);
            const bool ascending = m_ring.timesAscending();
            writer.putRunIfValue(times, values, newest, firstPart, -1, ascending);
            writer.putRunIfValue(times, values, m_ring.size() - 1, n - firstPart, -1, ascending);
        }
        return writer.written();
    });
}

void DataLogger::getSeriesInWindow(KorvanId id, TimestampMs start, TimestampMs end, TimestampMs margin,
                                   QList<float>& out, bool withTime) const
{
    out.clear();
    ListSink sink(out, withTime ? 2 : 1);
    QReadLocker locker(&m_lock);
    // The sink was given room for the upper bound; the list is cut to what was written, 3 points
    // with times being 6 floats.
    out.resize(windowSeriesLocked(id, start, end, margin, {}, sink, withTime) * sink.stride());
}

void DataLogger::getRecentSeries(KorvanId id, TimestampMs end, TimestampMs span, QList<float>& out, bool withTime) const
{
    out.clear();
    ListSink sink(out, withTime ? 2 : 1);
    QReadLocker locker(&m_lock);
    out.resize(recentSeriesLocked(id, end, span, {}, sink, withTime) * sink.stride());
}

qsizetype DataLogger::writeSeriesInWindow(KorvanId id, TimestampMs start, TimestampMs end, TimestampMs margin,
                                          const SeriesColumns& columns, SeriesSink& sink) const
{
    QReadLocker locker(&m_lock);
    return windowSeriesLocked(id, start, end, margin, columns, sink, true);
}

qsizetype DataLogger::writeRecentSeries(KorvanId id, TimestampMs end, TimestampMs span, const SeriesColumns& columns,
                                        SeriesSink& sink) const
{
    QReadLocker locker(&m_lock);
    return recentSeriesLocked(id, end, span, columns, sink, true);
}

// All fields are read under one lock, so the counts belong to the generation returned with them.
DataLogger::AppendState DataLogger::appendState(TimestampMs since) const
{
    QReadLocker locker(&m_lock);
    AppendState state;
    state.generation = generation();
    state.stored = m_storedSamples;
    state.held = m_ring.size();
    state.full = m_ring.size() == m_ring.capacity();
    state.ordered = m_ring.timesAscending();
    if (state.held > 0)
        state.oldest = m_ring.oldestTime();
    // The search needs sorted times. Otherwise since keeps its default, and a caller must look at
    // ordered before using it.
    if (state.ordered)
        state.since = m_ring.size() - m_ring.firstAtOrAfter(kv::clampTimestamp(since));
    return state;
}

// Writes the newest samples in order from oldest to newest, with times relative to origin. The
// result may be smaller than count, because samples without a value are skipped.
qsizetype DataLogger::writeNewestSeries(KorvanId id, int count, TimestampMs origin, SeriesSink& sink) const
{
    QReadLocker locker(&m_lock);
    const int c = channelIndexLocked(id);
    // A negative count asks for nothing, and one beyond the held samples gets them all.
    const int n = std::clamp(count, 0, m_ring.size());
    if (c < 0 || n == 0)
        return 0;
    const Conversion conv = conversion(id);
    float* const out = sink.reserve(n);
    const TimestampMs* times = m_ring.times();
    const float* values = m_ring.values(c);
    // Two runs of the arrays, from the n-th newest up to the end, then on
    // from the start.
    const int a = m_ring.arrayIndex(m_ring.size() - n);
    const int firstPart = std::min(n, m_ring.size() - a);
    const bool ascending = m_ring.timesAscending();
    return withPointWriter(out, sink, true, kv::clampTimestamp(origin), conv, [&](auto& writer) -> qsizetype {
        writer.putRunIfValue(times, values, a, firstPart, 1, ascending);
        writer.putRunIfValue(times, values, 0, n - firstPart, 1, ascending);
        return writer.written();
    });
}

void DataLogger::getXYSeriesInWindow(KorvanId xId, KorvanId yId, TimestampMs start, TimestampMs end, QList<float>& outX,
                                     QList<float>& outY, Order order) const
{
    outX.clear();
    outY.clear();
    QReadLocker locker(&m_lock);
    const int cx = channelIndexLocked(xId);
    const int cy = channelIndexLocked(yId);
    if (cx < 0 || cy < 0)
        return;
    const Conversion convX = conversion(xId);
    const Conversion convY = conversion(yId);
    const float* xs = m_ring.values(cx);
    const float* ys = m_ring.values(cy);
    const TimestampMs* times = m_ring.times();
    start = kv::clampTimestamp(start);
    end = kv::clampTimestamp(end);
    const auto [k0, k1] = m_ring.windowPositions(start, end);
    outX.reserve(k1 - k0);
    outY.reserve(k1 - k0);
    m_ring.forEachArrayIndex(k0, k1, [&](int i) {
        const TimestampMs t = times[i];
        // A sample counts only if both channels have a value in it, which keeps outX and outY
        // equally long and paired by index. The time is tested again because unsorted times give
        // the whole ring.
        if (std::isnan(xs[i]) || std::isnan(ys[i]) || t < start || t > end)
            return;
        outX.append(float(convert(convX, xs[i])));
        outY.append(float(convert(convY, ys[i])));
    });
    if (order == Order::NewestFirst) {
        std::reverse(outX.begin(), outX.end());
        std::reverse(outY.begin(), outY.end());
    }
}

void DataLogger::updateHistoricValues(TimestampMs time)
{
    Batch values;
    {
        QReadLocker locker(&m_lock);
        // After a clear the allocations remain without arrays, so this is 0 and an empty batch is
        // emitted.
        const int channels = int(std::min<qsizetype>(m_channelAllocations.size(), m_ring.storedChannelCount()));
        values.reserve(channels);
        m_ring.checkRing();
        // Each channel on its own: gaps differ between channels.
        for (int c = 0; c < channels; ++c) {
            m_ring.checkChannel(c);
            const int k = m_ring.nearestSample(c, kv::clampTimestamp(time));
            // A channel without any value is left out of the batch; the others are passed on as
            // stored, without unit conversion.
            if (k >= 0)
                values.append({m_channelAllocations.at(c), QVariant(m_ring.valueAt(c, k))});
        }
    }
    emit historicValuesChanged(time, values);
}
