#pragma once

#include "core/InternalCheck.h"
#include "service/channels/ConversionValue.h"
#include "service/datalogger/BlockExtremes.h"
#include "service/datalogger/SampleRing.h"
#include "service/datalogger/SeriesSink.h"
#include "service/datalogger/TimestampMs.h"

#include <QList>
#include <QtGlobal>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// \brief The data logger's series queries below the lock: writers of points
// into a sink and the reduction of a series to pixel columns.
namespace seriesreduction {

// Writes the points of one query through a pointer: (time - end, value) with
// times, else the value alone, and the sink's trailer word, `stride` floats
// apart. The flags are template parameters so that the copy loops stay free
// of their tests.
template <bool WithTime, bool Convert, bool Trailer>
class PointWriter
{
public:
    PointWriter(float* out, const SeriesSink& sink, TimestampMs end, const std::optional<ConversionValue>& conversion)
        : m_begin(out)
        , m_out(out)
        , m_stride(sink.stride())
        , m_end(end)
        , m_trailer(sink.trailer())
        , m_conversion(Convert ? *conversion : ConversionValue{})
    {}

    void put(TimestampMs t, float v)
    {
        write(t, v);
        m_out += m_stride;
    }
    // Writes the sample either way and keeps it only when it has a value:
    // the walks then have no branch that depends on the data.
    void putIfValue(TimestampMs t, float v)
    {
        write(t, v);
        m_out += std::isnan(v) ? 0 : m_stride;
    }
    // putIfValue for the array indexes from, from + step, ... (count of
    // them), with the state in locals so that nothing is reloaded per sample.
    // `monotone`: the run's times are in order, so its ends bound them all.
    void putRunIfValue(const TimestampMs* __restrict times, const float* __restrict values, int from, int count,
                       int step, bool monotone)
    {
#if defined(__SSE2__)
        if constexpr (WithTime && Trailer) {
            if (m_stride == 3 && monotone && count >= 4 && fitsInt32(times[from] - m_end)
                && fitsInt32(times[from + (count - 1) * step] - m_end)) {
                const int blocks = count / 4;
                putBlocks(times, values, from, blocks, step);
                from += blocks * 4 * step;
                count -= blocks * 4;
            }
        }
#else
        Q_UNUSED(monotone);
#endif
        float* __restrict o = m_out;
        const qsizetype stride = m_stride;
        const TimestampMs end = m_end;
        const quint32 trailer = m_trailer;
        const ConversionValue conversion = m_conversion;
        for (int n = 0, i = from; n < count; ++n, i += step) {
            const float v = values[i];
            float value = v;
            if constexpr (Convert)
                value = float(conversion.apply(v));
            if constexpr (WithTime) {
                o[0] = float(times[i] - end);
                o[1] = value;
                if constexpr (Trailer)
                    std::memcpy(o + 2, &trailer, sizeof trailer);
            } else {
                o[0] = value;
            }
            o += std::isnan(v) ? 0 : stride;
        }
        m_out = o;
    }
#if defined(__SSE2__)
    static bool fitsInt32(TimestampMs d)
    {
        return d >= std::numeric_limits<qint32>::min() && d <= std::numeric_limits<qint32>::max();
    }

    // Four samples at a time: each point goes out as one 16-byte store of
    // (x, value, trailer, -), the next one overwriting the last float, which
    // the sink's room after the last point allows for.
    void putBlocks(const TimestampMs* times, const float* values, int from, int blocks, int step)
    {
        float* o = m_out;
        const __m128i end = _mm_set1_epi64x(m_end);
        quint32 trailer = m_trailer;
        float trailerBits;
        std::memcpy(&trailerBits, &trailer, sizeof trailerBits);
        const __m128 tail = _mm_set1_ps(trailerBits);
        const __m128d pre = _mm_set1_pd(m_conversion.offsetPreMultiply);
        const __m128d mul = _mm_set1_pd(m_conversion.multiplier);
        const __m128d post = _mm_set1_pd(m_conversion.offsetPostMultiply);
        for (int b = 0; b < blocks; ++b) {
            // The four array indexes in ascending order, from base on.
            const int base = step > 0 ? from + 4 * b : from - 4 * b - 3;
            const __m128i t01 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(times + base));
            const __m128i t23 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(times + base + 2));
            const __m128i d01 = _mm_sub_epi64(t01, end);
            const __m128i d23 = _mm_sub_epi64(t23, end);
            const __m128 low = _mm_shuffle_ps(_mm_castsi128_ps(d01), _mm_castsi128_ps(d23), _MM_SHUFFLE(2, 0, 2, 0));
            __m128 x = _mm_cvtepi32_ps(_mm_castps_si128(low));
            __m128 v = _mm_loadu_ps(values + base);
            if constexpr (Convert) {
                const __m128d lo = _mm_add_pd(_mm_mul_pd(_mm_add_pd(_mm_cvtps_pd(v), pre), mul), post);
                const __m128d hi =
                    _mm_add_pd(_mm_mul_pd(_mm_add_pd(_mm_cvtps_pd(_mm_movehl_ps(v, v)), pre), mul), post);
                v = _mm_movelh_ps(_mm_cvtpd_ps(lo), _mm_cvtpd_ps(hi));
            }
            if (step < 0) {
                x = _mm_shuffle_ps(x, x, _MM_SHUFFLE(0, 1, 2, 3));
                v = _mm_shuffle_ps(v, v, _MM_SHUFFLE(0, 1, 2, 3));
            }
            const int keep = _mm_movemask_ps(_mm_cmpord_ps(v, v));
            const __m128 xv01 = _mm_unpacklo_ps(x, v);
            const __m128 xv23 = _mm_unpackhi_ps(x, v);
            if (keep == 0xF) {
                _mm_storeu_ps(o, _mm_movelh_ps(xv01, tail));
                _mm_storeu_ps(o + 3, _mm_shuffle_ps(xv01, tail, _MM_SHUFFLE(0, 0, 3, 2)));
                _mm_storeu_ps(o + 6, _mm_movelh_ps(xv23, tail));
                _mm_storeu_ps(o + 9, _mm_shuffle_ps(xv23, tail, _MM_SHUFFLE(0, 0, 3, 2)));
                o += 12;
                continue;
            }
            _mm_storeu_ps(o, _mm_movelh_ps(xv01, tail));
            o += (keep & 1) * 3;
            _mm_storeu_ps(o, _mm_shuffle_ps(xv01, tail, _MM_SHUFFLE(0, 0, 3, 2)));
            o += ((keep >> 1) & 1) * 3;
            _mm_storeu_ps(o, _mm_movelh_ps(xv23, tail));
            o += ((keep >> 2) & 1) * 3;
            _mm_storeu_ps(o, _mm_shuffle_ps(xv23, tail, _MM_SHUFFLE(0, 0, 3, 2)));
            o += ((keep >> 3) & 1) * 3;
        }
        m_out = o;
    }
#endif

    void putConverted(float x, float value)
    {
        m_out[0] = x;
        m_out[1] = value;
        if constexpr (Trailer)
            std::memcpy(m_out + 2, &m_trailer, sizeof m_trailer);
        m_out += m_stride;
    }

    [[nodiscard]] qsizetype written() const
    {
        return (m_out - m_begin) / m_stride;
    }

private:
    void write(TimestampMs t, float v)
    {
        float value = v;
        if constexpr (Convert)
            value = float(m_conversion.apply(v));
        if constexpr (WithTime) {
            m_out[0] = float(t - m_end);
            m_out[1] = value;
            if constexpr (Trailer)
                std::memcpy(m_out + 2, &m_trailer, sizeof m_trailer);
        } else {
            m_out[0] = value;
        }
    }

    float* m_begin;
    float* m_out;
    qsizetype m_stride;
    TimestampMs m_end;
    quint32 m_trailer;
    ConversionValue m_conversion;
};

// Calls f with the writer that fits the query and returns what f returns.
template <typename F>
qsizetype withPointWriter(float* out, const SeriesSink& sink, bool withTime, TimestampMs end,
                          const std::optional<ConversionValue>& conversion, F&& f)
{
    const bool convert = conversion.has_value();
    if (!withTime) {
        if (convert) {
            PointWriter<false, true, false> writer(out, sink, end, conversion);
            return f(writer);
        }
        PointWriter<false, false, false> writer(out, sink, end, conversion);
        return f(writer);
    }
    if (sink.hasTrailer()) {
        if (convert) {
            PointWriter<true, true, true> writer(out, sink, end, conversion);
            return f(writer);
        }
        PointWriter<true, false, true> writer(out, sink, end, conversion);
        return f(writer);
    }
    if (convert) {
        PointWriter<true, true, false> writer(out, sink, end, conversion);
        return f(writer);
    }
    PointWriter<true, false, false> writer(out, sink, end, conversion);
    return f(writer);
}

// Keeps of each column's samples with a value the first, the lowest, the
// highest and the last, each once and in the order of the walk (oldest
// first, or newest first); of equal lowest or highest values the one the
// walk meets first. Columns are half-open, [boundary(b), boundary(b + 1));
// samples before start make one column, those at or after end another. The
// times must be in order. A column's samples come from whole blocks of the
// store where it covers them, so the cost follows the columns rather than
// the samples.
template <typename Writer>
class ColumnReducer
{
public:
    ColumnReducer(const SeriesColumns& columns, const SampleRing& ring, int channel, Writer& writer)
        : m_start(columns.start)
        , m_end(columns.end)
        , m_count(columns.count)
        , m_width(double(columns.end - columns.start) / columns.count)
        , m_ring(ring)
        , m_channel(channel)
        , m_startIndex(ring.startIndex())
        , m_length(ring.size())
        , m_times(ring.times())
        , m_values(ring.values(channel))
        , m_writer(writer)
    {}

    // Ring positions from..to - 1.
    void oldestFirst(int from, int to)
    {
        KV_CHECK(from >= 0 && from <= to && to <= m_length);
        int p = from;
        int guess = 0;
        for (int b = 0; b <= m_count; ++b) {
            const int q = firstAtOrAfter(boundary(b), p, to, p + guess);
            column(p, q, false);
            guess = q - p;
            p = q;
        }
        column(p, to, false);
    }

    void newestFirst(int from, int to)
    {
        KV_CHECK(from >= 0 && from <= to && to <= m_length);
        int q = to;
        int guess = 0;
        for (int b = m_count; b >= 0; --b) {
            const int p = firstAtOrAfter(boundary(b), from, q, q - guess);
            column(p, q, true);
            guess = q - p;
            q = p;
        }
        column(from, q, true);
    }

private:
    [[nodiscard]] TimestampMs boundary(int b) const
    {
        if (b <= 0)
            return m_start;
        if (b >= m_count)
            return m_end;
        return m_start + TimestampMs(std::ceil(double(b) * m_width));
    }

    // Positions stay within the ring: the walks start and end inside it.
    [[nodiscard]] int arrayIndex(int k) const
    {
        const int i = m_startIndex + k;
        return i >= m_length ? i - m_length : i;
    }
    [[nodiscard]] TimestampMs timeAt(int k) const { return m_times[arrayIndex(k)]; }

    // The first position in from..to - 1 whose time is at least t, else to.
    // Columns of a window hold similar numbers of samples, so the search
    // starts at a guess and widens its steps from there.
    [[nodiscard]] int firstAtOrAfter(TimestampMs t, int from, int to, int guess) const
    {
        guess = std::clamp(guess, from, to);
        if (guess < to && timeAt(guess) < t) {
            int below = guess;
            int step = 1;
            int at = guess + 1;
            while (at < to && timeAt(at) < t) {
                below = at;
                step *= 2;
                at = below + step;
            }
            return firstAtOrAfterBetween(t, below, std::min(at, to));
        }
        int atOrAfter = guess;
        int step = 1;
        int at = guess - 1;
        while (at >= from && timeAt(at) >= t) {
            atOrAfter = at;
            step *= 2;
            at = atOrAfter - step;
        }
        return firstAtOrAfterBetween(t, std::max(at, from - 1), atOrAfter);
    }

    // below < result <= atOrAfter, where the time at below (if inside) is
    // before t and the one at atOrAfter (if inside) is not.
    [[nodiscard]] int firstAtOrAfterBetween(TimestampMs t, int below, int atOrAfter) const
    {
        while (atOrAfter - below > 1) {
            const int mid = below + (atOrAfter - below) / 2;
            if (timeAt(mid) < t)
                below = mid;
            else
                atOrAfter = mid;
        }
        return atOrAfter;
    }

    // The run of array indexes from..to - 1: the whole blocks inside from the
    // store, the partial ones at the edges scanned.
    [[nodiscard]] BlockExtremes::Run columnRun(const BlockExtremes& extremes, int from, int to) const
    {
        static_assert(std::has_single_bit(unsigned(BlockExtremes::BlockSize)));
        constexpr int Mask = -BlockExtremes::BlockSize;
        const int innerFrom = (from + BlockExtremes::BlockSize - 1) & Mask;
        const int innerTo = to & Mask;
        if (innerFrom >= innerTo)
            return extremes.run(m_channel, m_values, from, to);
        return aroundBlocks(extremes, from, to, innerFrom, innerTo);
    }
    // Apart, so that the walk over short columns stays small.
    [[gnu::noinline]] BlockExtremes::Run aroundBlocks(const BlockExtremes& extremes, int from, int to, int innerFrom,
                                                      int innerTo) const
    {
        const std::optional<BlockExtremes::Run> inner = extremes.validBlocksRun(
            m_channel, m_values, innerFrom / BlockExtremes::BlockSize, innerTo / BlockExtremes::BlockSize);
        if (!inner)
            return extremes.run(m_channel, m_values, from, to);
        return BlockExtremes::runAround(m_values, from, to, *inner, innerFrom, innerTo);
    }

    // The kept samples of the column at positions p..q - 1.
    void column(int p, int q, bool newestFirst)
    {
        if (p >= q)
            return;
        const BlockExtremes& extremes = m_ring.extremes();
        const int a = arrayIndex(p);
        const int n = q - p;
        const int firstPart = std::min(n, m_length - a);
        BlockExtremes::Run run = columnRun(extremes, a, a + firstPart);
        if (n > firstPart)
            run.append(columnRun(extremes, 0, n - firstPart));
        if (run.empty())
            return;
        // Array indexes from a on come before those below a.
        const auto order = [&](int i) { return i >= a ? i - a : i + m_length - a; };
        int kept[4] = {run.first, run.firstLow, run.firstHigh, run.last};
        if (newestFirst) {
            kept[0] = run.last;
            kept[1] = run.lastLow;
            kept[2] = run.lastHigh;
            kept[3] = run.first;
        }
        if ((order(kept[1]) > order(kept[2])) != newestFirst)
            std::swap(kept[1], kept[2]);
        int previous = -1;
        for (const int i : kept) {
            if (i == previous)
                continue;
            previous = i;
            m_writer.put(m_times[i], m_values[i]);
        }
    }

    TimestampMs m_start;
    TimestampMs m_end;
    int m_count;
    double m_width;
    const SampleRing& m_ring;
    int m_channel;
    int m_startIndex;
    int m_length;
    const TimestampMs* m_times;
    const float* m_values;
    Writer& m_writer;
};

// Points a reduction keeps at most: four per column and per side outside.
[[nodiscard]] qsizetype reducedBound(const SeriesColumns& columns);

[[nodiscard]] bool reduces(const SeriesColumns& columns, const SampleRing& ring, qsizetype points);

// The sink of the QList forms: the list sized to the points' floats.
class ListSink final : public SeriesSink
{
public:
    ListSink(QList<float>& out, qsizetype stride) : SeriesSink(stride), m_out(out) {}
    float* reserve(qsizetype points) override;

private:
    QList<float>& m_out;
};

} // namespace seriesreduction
