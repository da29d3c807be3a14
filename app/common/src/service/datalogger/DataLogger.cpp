#include "service/datalogger/DataLogger.h"

#include "service/ChannelFilter.h"
#include "core/InternalCheck.h"
#include "core/LiveValueBatch.h"
#include "service/channels/ChannelManager.h"
#include "service/datalogger/DataLogFile.h"

#include <QDebug>
#include <QMetaObject>
#include <QReadLocker>
#include <QTimer>
#include <QVarLengthArray>
#include <QWriteLocker>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <set>
#include <type_traits>
#include <utility>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// A clock whose monotonic time a function gives; wall time is the system's.
class FunctionClock final : public Clock
{
public:
    explicit FunctionClock(std::function<qint64()> monotonicMs) : m_monotonicMs(std::move(monotonicMs)) {}

    qint64 monotonicMs() const override { return m_monotonicMs(); }
    qint64 wallMs() const override { return Clock::system()->wallMs(); }

private:
    std::function<qint64()> m_monotonicMs;
};

[[nodiscard]] double convert(const std::optional<ConversionValue>& conversion, double value)
{
    return conversion ? conversion->apply(value) : value;
}

} // namespace

DataLogger::DataLogger(ChannelManager* channelManager, QObject* parent)
    : QObject(parent)
    , m_channelManager(channelManager)
    , m_filter(std::make_unique<ChannelFilter>())
{
    qRegisterMetaType<std::shared_ptr<log22::Log>>("std::shared_ptr<log22::Log>");
    m_sampleTimerStart = m_clock->monotonicMs();

    connect(this, &DataLogger::recordNewDataChanged, this, &DataLogger::onRecordNewDataChanged);
    if (m_channelManager) {
        connect(m_channelManager, &ChannelManagerCommon::channelLowpassFilterChanged, this,
                [this] { QTimer::singleShot(0, this, &DataLogger::reloadLogIfOpen); });
        connect(m_channelManager, &ChannelManagerCommon::channelUnitsChanged, this, [this] { bumpGeneration(); });
        connect(m_channelManager, &ChannelManagerCommon::channelPropertiesChanged, this, [this] { bumpGeneration(); });
    }
}

DataLogger::~DataLogger() = default;

void DataLogger::setMaxChannels(int maxChannels)
{
    QWriteLocker locker(&m_lock);
    m_maxChannels = std::max(maxChannels, 0);
    // Places that found no channel under the old limit may find one now.
    m_channelLayout.clear();
}

void DataLogger::setClock(const Clock* clock)
{
    KV_CHECK(clock);
    QWriteLocker locker(&m_lock);
    m_clock = clock;
    m_ownedClock.reset();
    m_sampleTimerStart = m_clock->monotonicMs();
}

void DataLogger::setClock(std::function<qint64()> monotonicMs)
{
    KV_CHECK(monotonicMs);
    auto clock = std::make_unique<FunctionClock>(std::move(monotonicMs));
    QWriteLocker locker(&m_lock);
    m_clock = clock.get();
    m_ownedClock = std::move(clock);
    m_sampleTimerStart = m_clock->monotonicMs();
}

qint64 DataLogger::elapsedMs() const
{
    return m_clock->monotonicMs() - m_sampleTimerStart;
}

void DataLogger::logValues(qulonglong monotonicTimestampMs, Batch values)
{
    PendingSignals pending;
    {
        QWriteLocker locker(&m_lock);
        if (values.isEmpty() || !m_recordNewData)
            return;
        if (monotonicTimestampMs > qulonglong(MaxTimestampMs)) {
            if (!m_timestampLimitWarned) {
                qWarning() << "Data logger refuses batches stamped beyond" << MaxTimestampMs << "ms, first"
                           << monotonicTimestampMs;
                m_timestampLimitWarned = true;
            }
            return;
        }
        // The logger clock's reading now, before the timer restarts.
        const TimestampMs clockNow =
            kv::clampTimestamp(m_lastLoggedTimeMs + std::clamp<qint64>(elapsedMs(), 0, MaxTimestampMs));
        m_sampleTimerStart = m_clock->monotonicMs();

        QVarLengthArray<int, 256> channels(values.size());
        const auto allocate = [this](KorvanId id) { return allocateChannelLocked(id); };
        for (qsizetype p = 0; p < values.size(); ++p)
            channels[p] = m_channelLayout.slot(p, values.at(p).first, allocate);
        KV_CHECK(channels.size() == values.size());

        const TimestampMs input = TimestampMs(monotonicTimestampMs);
        // Starts a time base of the sender at logger time t.
        const auto anchor = [&](TimestampMs t) {
            m_timeOffsetMs = input - t;
            m_baseFirstStampMs = input;
        };
        if (m_resumePending) {
            // The pause is cut out: the batch takes the last sample's time.
            m_resumePending = false;
            m_newTimeBasePending = false;
            anchor(m_lastLoggedTimeMs);
        } else if (m_newTimeBasePending) {
            // The gap since the last sample is no pause: it keeps its length.
            m_newTimeBasePending = false;
            if (m_ring.size() > 0)
                anchor(clockNow);
        }
        if (m_ring.size() == 0)
            m_baseFirstStampMs = input;
        // Pauses over time stamps that jump back could push the logger clock
        // out of range.
        TimestampMs t = kv::clampTimestamp(input - m_timeOffsetMs);
        if (m_ring.size() > 0 && t < m_lastLoggedTimeMs) {
            if (input < m_baseFirstStampMs || m_lastLoggedTimeMs - t > SenderRestartStepBackMs) {
                // A restarted sender counts from 0 again: the logger clock
                // goes on from where it stands.
                t = clockNow;
                anchor(t);
            } else {
                // A frame that arrived late: logged at the last time, so the
                // ring's times stay in order and later stamps stay true.
                t = m_lastLoggedTimeMs;
            }
        }
        m_ring.push(t);
        bumpGeneration();
        ++m_storedSamples;
        KV_CHECK(m_ring.storedChannelCount() == m_channelAllocations.size());
        m_lastLoggedTimeMs = t;

        if (kv::assignIfChanged(m_newestRecordedData, m_ring.newestTime()))
            pending.newest = m_newestRecordedData;
        if (kv::assignIfChanged(m_oldestRecordedData, m_ring.oldestTime()))
            pending.oldest = m_oldestRecordedData;

        for (qsizetype p = 0; p < values.size(); ++p) {
            const int c = channels[p];
            if (c < 0)
                continue;
            const KorvanId id = values.at(p).first;
            const QVariant& value = values.at(p).second;
            const std::optional<double> held = heldDouble(value);
            const float v = held ? float(*held) : value.toFloat();
            if (std::isfinite(v)) {
                const double rc = m_channelManager ? m_channelManager->lowpassTimeConstant(id) : 0.0;
                m_ring.setNewestValue(c, v, m_filter->filterInBatch(p, id, quint64(t), v, rc));
            } else {
                m_ring.setNewestValue(c, v);
            }
        }

        m_ring.finishSample();
        m_ring.recomputeNextRange();
        QMetaObject::invokeMethod(this, &DataLogger::newValuesLogged, Qt::QueuedConnection);
    }
    emitPending(pending);
}

int DataLogger::allocateChannelLocked(KorvanId id)
{
    const auto found = m_channelIndex.constFind(id);
    if (found != m_channelIndex.cend())
        return found.value();
    if (m_channelAllocations.size() >= m_maxChannels) {
        if (!m_channelLimitWarned) {
            qWarning() << "Data logger holds" << m_maxChannels << "channels; dropping the values of further channels";
            m_channelLimitWarned = true;
        }
        return -1;
    }
    m_channelAllocations.append(id);
    const int c = m_ring.addChannel();
    KV_CHECK(c == m_channelAllocations.size() - 1);
    m_channelIndex.insert(id, c);
    return c;
}

void DataLogger::clear()
{
    PendingSignals pending;
    {
        QWriteLocker locker(&m_lock);
        clearLocked(pending);
    }
    emitPending(pending);
}

void DataLogger::clearLocked(PendingSignals& pending, bool keepArrays)
{
    if (!keepArrays)
        m_ring.clear();
    bumpGeneration();
    m_timeOffsetMs = 0;
    m_lastLoggedTimeMs = 0;
    m_resumePending = false;
    m_newTimeBasePending = false;
    m_filter->clear();
    m_deviceLogLoaded = false;
    if (!m_lastOpenedLogPath.isEmpty()) {
        m_lastOpenedLogPath.clear();
        pending.clearedPath = true;
    }
}

void DataLogger::emitPending(const PendingSignals& pending)
{
    if (pending.clearedPath)
        emit lastOpenedLogPathChanged(QString());
    if (pending.path)
        emit lastOpenedLogPathChanged(*pending.path);
    if (pending.oldestFirst && pending.oldest)
        emit oldestRecordedDataChanged(*pending.oldest);
    if (pending.newest)
        emit newestRecordedDataChanged(*pending.newest);
    if (!pending.oldestFirst && pending.oldest)
        emit oldestRecordedDataChanged(*pending.oldest);
}

void DataLogger::onRecordNewDataChanged(bool recordNewData)
{
    if (!recordNewData)
        return;
    PendingSignals pending;
    {
        QWriteLocker locker(&m_lock);
        if (m_fileLoaded) {
            m_fileLoaded = false;
            clearLocked(pending);
            m_ring.setCapacity(RingCapacity);
        } else {
            KV_CHECK(m_ring.capacity() == RingCapacity);
            qInfo() << "Recording";
            m_resumePending = true;
            m_sampleTimerStart = m_clock->monotonicMs();
        }
    }
    emitPending(pending);
    set_resumeTime(currentTimeMs(0));
}

void DataLogger::startNewTimeBase()
{
    QWriteLocker locker(&m_lock);
    m_newTimeBasePending = true;
}

int DataLogger::channelCount() const
{
    QReadLocker locker(&m_lock);
    return int(m_channelAllocations.size());
}

int DataLogger::sampleCount() const
{
    QReadLocker locker(&m_lock);
    return m_ring.size();
}

TimestampMs DataLogger::currentTimeMs(int offsetMs) const
{
    QReadLocker locker(&m_lock);
    return m_lastLoggedTimeMs + elapsedMs() + offsetMs;
}

int DataLogger::channelIndexLocked(KorvanId id) const
{
    // Allocations outlive clear while the arrays do not: only an index with
    // arrays behind it is a stored channel.
    const int c = m_channelIndex.value(id, -1);
    if (c < 0 || c >= m_ring.storedChannelCount())
        return -1;
    KV_CHECK(m_ring.channelCount() == m_channelAllocations.size());
    m_ring.checkRing();
    m_ring.checkChannel(c);
    return c;
}

QList<quint32> DataLogger::channelIdsLocked() const
{
    QList<quint32> ids;
    ids.reserve(m_channelAllocations.size());
    for (const KorvanId id : m_channelAllocations)
        ids.append(id.raw());
    return ids;
}

DataLogger::Conversion DataLogger::conversion(KorvanId id) const
{
    return m_channelManager ? m_channelManager->displayUnitConversion(id) : std::nullopt;
}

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
    const int c = m_channelIndex.value(id, -1);
    if (c < 0)
        return std::nullopt;
    const double latest = m_ring.latestValue(c);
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
        const double pad = (stored.max - stored.min) * 0.05;
        range = ValueRange{stored.min - pad, stored.max + pad};
    }
    if (m_channelManager) {
        range.min = m_channelManager->value(id.raw(), range.min);
        range.max = m_channelManager->value(id.raw(), range.max);
    }
    return range;
}

namespace {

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

    // The kept samples of the column at positions p..q - 1.
    void column(int p, int q, bool newestFirst)
    {
        if (p >= q)
            return;
        const BlockExtremes& extremes = m_ring.extremes();
        const int a = arrayIndex(p);
        const int n = q - p;
        const int firstPart = std::min(n, m_length - a);
        BlockExtremes::Run run = extremes.run(m_channel, m_values, a, a + firstPart);
        if (n > firstPart)
            run.append(extremes.run(m_channel, m_values, 0, n - firstPart));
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
[[nodiscard]] qsizetype reducedBound(const SeriesColumns& columns)
{
    return 4 * (qsizetype(columns.count) + 2);
}

[[nodiscard]] bool reduces(const SeriesColumns& columns, const SampleRing& ring, qsizetype points)
{
    return columns.count > 0 && columns.end > columns.start && ring.timesAscending() && points > reducedBound(columns);
}

// The sink of the QList forms: the list sized to the points' floats.
class ListSink final : public SeriesSink
{
public:
    ListSink(QList<float>& out, qsizetype stride) : SeriesSink(stride), m_out(out) {}
    float* reserve(qsizetype points) override
    {
        m_out.resize(points * stride());
        return m_out.data();
    }

private:
    QList<float>& m_out;
};

} // namespace

quint64 DataLogger::generation() const
{
    return m_generation.load(std::memory_order_acquire);
}

qsizetype DataLogger::windowSeriesLocked(KorvanId id, TimestampMs start, TimestampMs end, TimestampMs margin,
                                         const SeriesColumns& columns, SeriesSink& sink, bool withTime) const
{
    const int c = channelIndexLocked(id);
    if (c < 0)
        return 0;
    const Conversion conv = conversion(id);
    const float* values = m_ring.values(c);
    const TimestampMs* times = m_ring.times();
    start = kv::clampTimestamp(start);
    end = kv::clampTimestamp(end);
    margin = kv::clampTimestamp(margin);
    const TimestampMs lo = start - margin;
    const TimestampMs hi = end + margin;
    // Plain names: lambdas below capture them, which bindings may not be.
    const std::pair<int, int> positions = m_ring.windowPositions(lo, hi);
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
                const int firstPart = std::min(k1 - k0, m_ring.size() - a);
                writer.putRunIfValue(times, values, a, firstPart, 1, true);
                writer.putRunIfValue(times, values, 0, k1 - k0 - firstPart, 1, true);
            }
        } else {
            m_ring.forEachArrayIndex(k0, k1, [&](int i) {
                const TimestampMs t = times[i];
                if (t >= lo && t <= hi)
                    writer.putIfValue(t, values[i]);
            });
        }
        if (withTime && writer.written() <= 1) {
            const double last = m_ring.latestValue(c);
            const float latest = std::isnan(last) ? 0.0f : float(convert(conv, last));
            std::remove_reference_t<decltype(writer)> line(out, sink, end, conv);
            line.putConverted(float(start - end), latest);
            line.putConverted(0.0f, latest);
            return 2;
        }
        return writer.written();
    });
}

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
    if (state.ordered)
        state.since = m_ring.size() - m_ring.firstAtOrAfter(kv::clampTimestamp(since));
    return state;
}

qsizetype DataLogger::writeNewestSeries(KorvanId id, int count, TimestampMs origin, SeriesSink& sink) const
{
    QReadLocker locker(&m_lock);
    const int c = channelIndexLocked(id);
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
        const int channels = int(std::min<qsizetype>(m_channelAllocations.size(), m_ring.storedChannelCount()));
        values.reserve(channels);
        m_ring.checkRing();
        // Each channel on its own: gaps differ between channels.
        for (int c = 0; c < channels; ++c) {
            m_ring.checkChannel(c);
            const int k = m_ring.nearestSample(c, kv::clampTimestamp(time));
            if (k >= 0)
                values.append({m_channelAllocations.at(c), QVariant(m_ring.valueAt(c, k))});
        }
    }
    emit historicValuesChanged(time, values);
}

namespace {

[[nodiscard]] DataLogFile::Columns rawColumns(const SampleRing& ring)
{
    return {ring.rawValues(), ring.storedChannelCount(), ring.capacity()};
}

} // namespace

bool DataLogger::saveToFile(const QString& path) const
{
    QReadLocker locker(&m_lock);
    m_ring.checkRing();
    const int n = m_ring.size();
    return DataLogFile::write(path,
                              {m_ring.timestamps(), rawColumns(m_ring), channelIdsLocked(), m_ring.startIndex(), n, n});
}

bool DataLogger::saveWindowToFile(const QString& path, TimestampMs start, TimestampMs end) const
{
    QReadLocker locker(&m_lock);
    m_ring.checkRing();
    const auto [first, count] = m_ring.contiguousWindow(kv::clampTimestamp(start), kv::clampTimestamp(end));
    return DataLogFile::write(
        path, {m_ring.timestamps(), rawColumns(m_ring), channelIdsLocked(), first, count, m_ring.size()});
}

bool DataLogger::loadFromFile(const QString& path, QString* error)
{
    bool empty = false;
    QString reason;
    const auto use = [&](const DataLogFile::View& view) {
        empty = view.count == 0;
        if (!empty)
            install(
                view.timestamps, view.count, view.ids, view.raw,
                [&](int c, const TimestampMs* times, const float* raw, float* filtered) {
                    return filterLocked(c, times, raw, filtered, view.count);
                },
                path, Source::DataLogFile);
    };
    if (!DataLogFile::read(path, m_maxChannels, use, reason)) {
        qInfo() << "Cannot load data log file" << path << reason;
    } else if (empty) {
        reason = QStringLiteral("the file holds no samples");
        qInfo() << "Data log file holds no samples" << path;
    } else {
        return true;
    }
    if (error)
        *error = reason;
    return false;
}

void DataLogger::loadFromLog22(std::shared_ptr<log22::Log> log)
{
    qInfo() << "Loading log22 file";
    // Everything is read and checked before the logger changes, so a log
    // that yields nothing leaves the recording as it was.
    if (!log) {
        qInfo() << "Cannot import log22 file: no log";
        return;
    }
    std::set<quint32> idSet;
    qint64 records = 0;
    log->seek(0);
    while (const log22::Record* record = log->nextRecord()) {
        ++records;
        for (const auto& value : record->values)
            idSet.insert(value.first);
    }
    if (!log->isValid()) {
        qInfo() << "Cannot import log22 file: not a valid log";
        return;
    }
    if (records == 0) {
        qInfo() << "Cannot import log22 file: it holds no records";
        return;
    }
    std::vector<quint32> ids(idSet.cbegin(), idSet.cend());
    const int maxChannels = this->maxChannels();
    if (ids.size() > size_t(maxChannels)) {
        qWarning() << "log22 file holds" << ids.size() << "channels; keeping the first" << maxChannels;
        ids.resize(size_t(maxChannels));
    }
    const qint64 channels = qint64(ids.size());
    if (records * std::max<qint64>(channels, 1) > MaxImportSamples) {
        qInfo() << "Cannot import log22 file:" << records << "records of" << channels << "channels are more than"
                << MaxImportSamples << "samples";
        return;
    }

    const int n = int(records);
    QList<TimestampMs> times(n);
    QList<QList<float>> raw(channels, QList<float>(n, SampleRing::MissingSample));
    QList<QList<float>> filtered(channels, QList<float>(n, SampleRing::MissingSample));
    constexpr float Inf = std::numeric_limits<float>::infinity();
    std::vector<std::pair<float, float>> ranges(size_t(channels), {Inf, -Inf});
    std::vector<double> rc(size_t(channels), 0.0);
    QList<float*> rawColumns(channels);
    QList<float*> filteredColumns(channels);
    for (qint64 c = 0; c < channels; ++c) {
        rc[size_t(c)] = m_channelManager ? m_channelManager->lowpassTimeConstant(KorvanId(ids[size_t(c)])) : 0.0;
        rawColumns[c] = raw[c].data();
        filteredColumns[c] = filtered[c].data();
    }
    // Records mostly repeat the ids of the one before at the same places, so
    // the previous record's channel at each place is tried first.
    std::vector<std::pair<quint32, int>> previous;
    const auto channelOf = [&](size_t place, quint32 id) {
        if (place < previous.size() && previous[place].first == id)
            return previous[place].second;
        const auto found = std::lower_bound(ids.cbegin(), ids.cend(), id);
        const int c = found != ids.cend() && *found == id ? int(found - ids.cbegin()) : -1;
        if (place >= previous.size())
            previous.resize(place + 1, {0, -1});
        previous[place] = {id, c};
        return c;
    };
    // The filter takes the log's doubles: large values (a distance counter,
    // a time of day) keep their low digits until the result is stored.
    ChannelFilter filter;
    log->seek(0);
    for (int k = 0; k < n; ++k) {
        const log22::Record* record = log->nextRecord();
        KV_CHECK(record);
        times[k] = TimestampMs(record->time);
        for (size_t place = 0; place < record->values.size(); ++place) {
            const auto& [id, value] = record->values[place];
            const int c = channelOf(place, id);
            if (c < 0)
                continue;
            const float v = float(value);
            rawColumns[c][k] = v;
            if (!std::isfinite(value))
                continue;
            auto& [lo, hi] = ranges[size_t(c)];
            lo = std::min(lo, v);
            hi = std::max(hi, v);
            const double r = rc[size_t(c)];
            filteredColumns[c][k] =
                r > 0.0 ? float(filter.filterInBatch(qsizetype(place), KorvanId(id), quint64(times[k]), value, r)) : v;
        }
    }
    QList<const float*> rawData(channels);
    for (qint64 c = 0; c < channels; ++c)
        rawData[c] = raw.at(c).constData();
    install(
        times.constData(), n, QList<quint32>(ids.cbegin(), ids.cend()), rawData,
        [&](int c, const TimestampMs*, const float*, float* filteredOut) {
            std::copy(filtered.at(c).cbegin(), filtered.at(c).cend(), filteredOut);
            return ranges[size_t(c)];
        },
        UnnamedLogPath, Source::DeviceLog);
}

std::pair<float, float> DataLogger::filterLocked(int channel, const TimestampMs* times, const float* raw,
                                                 float* filtered, int n)
{
    const KorvanId id = m_channelAllocations.at(channel);
    const double rc = m_channelManager ? m_channelManager->lowpassTimeConstant(id) : 0.0;
    return m_filter->filterSeries(id, times, raw, filtered, n, rc);
}

void DataLogger::install(const TimestampMs* times, int n, const QList<quint32>& ids, const QList<const float*>& raw,
                         const Filter& filter, const QString& path, Source source)
{
    KV_CHECK(n > 0 && raw.size() == ids.size());
    set_recordNewData(false);
    PendingSignals pending;
    {
        QWriteLocker locker(&m_lock);
        // The load below replaces every sample; it writes into the arrays
        // held until now.
        clearLocked(pending, true);
        m_fileLoaded = true;
        m_deviceLogLoaded = source == Source::DeviceLog;
        m_lastLoggedTimeMs = times[n - 1];

        m_channelAllocations.clear();
        m_channelIndex.clear();
        m_channelLayout.clear();
        for (const quint32 rawId : ids) {
            const KorvanId id(rawId);
            if (!m_channelIndex.contains(id)) // the first of duplicates answers queries
                m_channelIndex.insert(id, int(m_channelAllocations.size()));
            m_channelAllocations.append(id);
        }
        m_channelLimitWarned = false;
        m_ring.load(times, n, int(ids.size()), [&](int c) { return raw.at(c); }, filter);
        bumpGeneration();
        KV_CHECK(m_ring.channelCount() == m_channelAllocations.size());

        if (kv::assignIfChanged(m_lastOpenedLogPath, path))
            pending.path = path;
        pending.oldestFirst = true;
        if (kv::assignIfChanged(m_oldestRecordedData, m_ring.oldestTime()))
            pending.oldest = m_oldestRecordedData;
        if (kv::assignIfChanged(m_newestRecordedData, m_ring.newestTime()))
            pending.newest = m_newestRecordedData;
    }
    emitPending(pending);
    emit logFileOpened();
}

void DataLogger::refilterDeviceLog()
{
    {
        QWriteLocker locker(&m_lock);
        if (!m_deviceLogLoaded || m_ring.size() == 0)
            return;
        m_filter->clear();
        m_ring.refilter([&](int c, const TimestampMs* times, const float* raw, float* filtered) {
            (void)filterLocked(c, times, raw, filtered, m_ring.size());
        });
        bumpGeneration();
    }
    emit logFileOpened();
}

void DataLogger::reloadLogIfOpen()
{
    const QString path = lastOpenedLogPath();
    if (path.isEmpty())
        return;
    // A device log has no file behind it: its held raw values are filtered
    // again with the new time constants.
    bool deviceLog = false;
    {
        QReadLocker locker(&m_lock);
        deviceLog = m_deviceLogLoaded;
    }
    if (deviceLog)
        refilterDeviceLog();
    else
        loadFromFile(path);
}
