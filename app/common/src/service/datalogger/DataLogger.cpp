#include "service/datalogger/DataLogger.h"

#include "service/ChannelFilter.h"
#include "core/InternalCheck.h"
#include "service/channels/ChannelManager.h"
#include "service/datalogger/DataLogFile.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QMetaObject>
#include <QReadLocker>
#include <QTimer>
#include <QVarLengthArray>
#include <QWriteLocker>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#endif

namespace {

constexpr float MissingSample = std::numeric_limits<float>::quiet_NaN();

[[nodiscard]] quint64 distance(TimestampMs a, TimestampMs b)
{
    return a > b ? quint64(a) - quint64(b) : quint64(b) - quint64(a);
}

// Smallest and largest value of n floats; NaN drops out because it fails
// every comparison. {inf, -inf} when there is none.
[[nodiscard]] std::pair<float, float> finiteExtremes(const float* values, int n)
{
    float lo = std::numeric_limits<float>::infinity();
    float hi = -std::numeric_limits<float>::infinity();
    int i = 0;
#if defined(__SSE2__) || defined(_M_X64)
    // minps(v, lo) is v < lo ? v : lo, lane by lane: the scalar rule below.
    // Two accumulators each, so consecutive steps do not wait on each other.
    __m128 vlo = _mm_set1_ps(lo);
    __m128 vhi = _mm_set1_ps(hi);
    __m128 vlo2 = vlo;
    __m128 vhi2 = vhi;
    for (; i + 8 <= n; i += 8) {
        const __m128 a = _mm_loadu_ps(values + i);
        const __m128 b = _mm_loadu_ps(values + i + 4);
        vlo = _mm_min_ps(a, vlo);
        vhi = _mm_max_ps(a, vhi);
        vlo2 = _mm_min_ps(b, vlo2);
        vhi2 = _mm_max_ps(b, vhi2);
    }
    vlo = _mm_min_ps(vlo2, vlo);
    vhi = _mm_max_ps(vhi2, vhi);
    alignas(16) float lanes[8];
    _mm_store_ps(lanes, vlo);
    _mm_store_ps(lanes + 4, vhi);
    for (int j = 0; j < 4; ++j) {
        lo = std::min(lo, lanes[j]);
        hi = std::max(hi, lanes[4 + j]);
    }
#endif
    for (; i < n; ++i) {
        const float v = values[i];
        lo = v < lo ? v : lo;
        hi = v > hi ? v : hi;
    }
    return {lo, hi};
}

[[nodiscard]] double convert(const std::optional<ConversionValue>& conversion, double value)
{
    return conversion ? conversion->apply(value) : value;
}

} // namespace

DataLogger::DataLogger(ChannelManager* channelManager, QObject* parent)
    : QObject(parent)
    , m_timestamps(RingCapacity, 0)
    , m_channelManager(channelManager)
    , m_filter(std::make_unique<ChannelFilter>())
{
    QElapsedTimer timer;
    timer.start();
    m_clock = [timer] { return timer.elapsed(); };
    m_sampleTimerStart = m_clock();

    connect(this, &DataLogger::recordNewDataChanged, this, &DataLogger::onRecordNewDataChanged);
    if (m_channelManager) {
        connect(m_channelManager, &ChannelManagerCommon::channelLowpassFilterChanged, this,
                [this] { QTimer::singleShot(0, this, &DataLogger::reloadLogIfOpen); });
    }
}

DataLogger::~DataLogger() = default;

void DataLogger::setMaxChannels(int maxChannels)
{
    QWriteLocker locker(&m_lock);
    m_maxChannels = std::max(maxChannels, 0);
}

void DataLogger::setClock(Clock clock)
{
    KV_CHECK(clock);
    QWriteLocker locker(&m_lock);
    m_clock = std::move(clock);
    m_sampleTimerStart = m_clock();
}

qint64 DataLogger::elapsedMs() const
{
    return m_clock() - m_sampleTimerStart;
}

void DataLogger::logValues(qulonglong monotonicTimestampMs, Batch values)
{
    PendingSignals pending;
    {
        QWriteLocker locker(&m_lock);
        if (values.isEmpty() || !m_recordNewData)
            return;
        m_sampleTimerStart = m_clock();

        QVarLengthArray<int, 256> channels(values.size());
        for (qsizetype p = 0; p < values.size(); ++p)
            channels[p] = allocateChannelLocked(values.at(p).first);
        KV_CHECK(channels.size() == values.size());
        appendChannelArraysLocked();
        advanceRingLocked();
        checkRingLocked();

        if (m_resumePending) {
            m_resumePending = false;
            m_timeOffsetMs = TimestampMs(monotonicTimestampMs) - m_lastLoggedTimeMs;
        }
        const TimestampMs t = TimestampMs(monotonicTimestampMs) - m_timeOffsetMs;
        if (m_length > 1 && t < m_lastLoggedTimeMs)
            m_timesAscending = false;
        m_timestamps[m_writeIndex] = t;
        m_lastLoggedTimeMs = t;

        if (kv::assignIfChanged(m_newestRecordedData, m_timestamps.at(m_writeIndex)))
            pending.newest = m_newestRecordedData;
        if (kv::assignIfChanged(m_oldestRecordedData, m_timestamps.at(m_startIndex)))
            pending.oldest = m_oldestRecordedData;

        const int w = m_writeIndex;
        for (int c = 0; c < m_data.size(); ++c) {
            checkChannelLocked(c);
            const float last = float(m_lastValues.at(c));
            m_data[c][w] = last;
            m_dataRaw[c][w] = last;
        }

        for (qsizetype p = 0; p < values.size(); ++p) {
            const int c = channels[p];
            if (c < 0)
                continue;
            KV_CHECK(c < m_data.size());
            const KorvanId id = values.at(p).first;
            const float v = values.at(p).second.toFloat();
            if (std::isfinite(v)) {
                const double rc = m_channelManager ? m_channelManager->lowpassTimeConstant(id) : 0.0;
                const double f = m_filter->filter(id, quint64(t), v, rc);
                updateRange(c, f, f);
                m_data[c][w] = float(f);
                m_lastValues[c] = f;
            } else {
                m_data[c][w] = MissingSample;
            }
            m_dataRaw[c][w] = v;
        }

        if (!m_channelAllocations.isEmpty()) {
            if (++m_rangeRecomputeIndex >= m_channelAllocations.size())
                m_rangeRecomputeIndex = 0;
            recomputeRange(m_rangeRecomputeIndex);
        }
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
    m_channelIndex.insert(id, int(m_channelAllocations.size() - 1));
    m_lastValues.append(std::numeric_limits<double>::quiet_NaN());
    m_valueRanges.append(std::nullopt);
    return int(m_channelAllocations.size() - 1);
}

void DataLogger::appendChannelArraysLocked()
{
    // A channel has no value in the samples stored before it first appeared.
    while (m_data.size() < m_channelAllocations.size()) {
        m_data.append(QList<float>(m_timestamps.size(), MissingSample));
        m_dataRaw.append(QList<float>(m_timestamps.size(), MissingSample));
    }
    KV_CHECK(m_data.size() == m_dataRaw.size() && m_data.size() == m_channelAllocations.size());
}

void DataLogger::advanceRingLocked()
{
    const int capacity = int(m_timestamps.size());
    if (m_length == 0) {
        m_length = 1;
        return;
    }
    ++m_writeIndex;
    if (m_length < capacity) {
        ++m_length;
        m_startIndex = 0;
        return;
    }
    if (m_writeIndex == capacity)
        m_writeIndex = 0;
    if (++m_startIndex == capacity)
        m_startIndex = 0;
}

void DataLogger::checkRingLocked() const
{
    KV_CHECK(m_length >= 0 && m_length <= m_timestamps.size());
    if (m_length == 0)
        KV_CHECK(m_startIndex == 0 && m_writeIndex == 0);
    else
        KV_CHECK(m_startIndex >= 0 && m_startIndex < m_length && m_writeIndex >= 0 && m_writeIndex < m_length);
}

void DataLogger::checkChannelLocked(int channel) const
{
    KV_CHECK(channel >= 0 && channel < m_data.size() && channel < m_dataRaw.size()
             && channel < m_channelAllocations.size() && channel < m_lastValues.size()
             && channel < m_valueRanges.size());
    KV_CHECK(m_data.at(channel).size() == m_timestamps.size() && m_dataRaw.at(channel).size() == m_timestamps.size());
}

void DataLogger::updateRange(int channel, double min, double max)
{
    KV_CHECK(channel >= 0 && channel < m_valueRanges.size());
    std::optional<ValueRange>& range = m_valueRanges[channel];
    if (!range) {
        range = ValueRange{min, max};
        return;
    }
    range->min = std::min(range->min, min);
    range->max = std::max(range->max, max);
}

void DataLogger::recomputeRange(int channel)
{
    checkChannelLocked(channel);
    // The held samples occupy array indexes 0 .. m_length - 1 whatever the
    // ring's start, so the order of the walk does not matter for the extremes.
    const auto [lo, hi] = finiteExtremes(m_data.at(channel).constData(), m_length);
    if (lo > hi)
        return;
    ValueRange range{double(lo), double(hi)};
    if (lo == hi) {
        if (lo > 0)
            range.min = 0;
        else
            range.max = 1;
    }
    m_valueRanges[channel] = range;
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

void DataLogger::clearLocked(PendingSignals& pending)
{
    m_length = 0;
    m_writeIndex = 0;
    m_startIndex = 0;
    std::fill(m_timestamps.begin(), m_timestamps.end(), 0);
    m_data.clear();
    m_dataRaw.clear();
    m_timeOffsetMs = 0;
    m_lastLoggedTimeMs = 0;
    m_resumePending = false;
    std::fill(m_valueRanges.begin(), m_valueRanges.end(), std::nullopt);
    m_rangeRecomputeIndex = 0;
    m_timesAscending = true;
    m_filter->clear();
    if (!m_lastOpenedLogPath.isEmpty()) {
        m_lastOpenedLogPath.clear();
        pending.clearedPath = true;
    }
}

void DataLogger::emitPending(const PendingSignals& pending)
{
    if (pending.clearedPath)
        Q_EMIT lastOpenedLogPathChanged(QString());
    if (pending.path)
        Q_EMIT lastOpenedLogPathChanged(*pending.path);
    if (pending.oldestFirst && pending.oldest)
        Q_EMIT oldestRecordedDataChanged(*pending.oldest);
    if (pending.newest)
        Q_EMIT newestRecordedDataChanged(*pending.newest);
    if (!pending.oldestFirst && pending.oldest)
        Q_EMIT oldestRecordedDataChanged(*pending.oldest);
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
            m_timestamps.resize(RingCapacity);
        } else {
            KV_CHECK(m_timestamps.size() == RingCapacity);
            qInfo() << "Recording";
            m_resumePending = true;
            m_sampleTimerStart = m_clock();
        }
    }
    emitPending(pending);
    set_resumeTime(currentTimeMs(0));
}

int DataLogger::channelCount() const
{
    QReadLocker locker(&m_lock);
    return int(m_channelAllocations.size());
}

int DataLogger::sampleCount() const
{
    QReadLocker locker(&m_lock);
    return m_length;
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
    if (c < 0 || c >= m_data.size())
        return -1;
    checkRingLocked();
    checkChannelLocked(c);
    return c;
}

DataLogger::Conversion DataLogger::conversion(KorvanId id) const
{
    return m_channelManager ? m_channelManager->displayUnitConversion(id) : std::nullopt;
}

double DataLogger::getLatestValue(KorvanId id) const
{
    QReadLocker locker(&m_lock);
    const int c = m_channelIndex.value(id, -1);
    KV_CHECK(c < m_lastValues.size());
    if (c < 0 || std::isnan(m_lastValues.at(c)))
        return 0.0;
    return convert(conversion(id), m_lastValues.at(c));
}

int DataLogger::firstAtOrAfterLocked(TimestampMs time) const
{
    int lo = 0;
    int hi = m_length;
    while (lo < hi) {
        const int mid = lo + (hi - lo) / 2;
        if (timeAt(mid) < time)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}

std::pair<int, int> DataLogger::windowPositionsLocked(TimestampMs first, TimestampMs last) const
{
    // Unsorted times (a loaded file) leave every position to the caller's test.
    if (!m_timesAscending)
        return {0, m_length};
    const int from = firstAtOrAfterLocked(first);
    const int to = last == std::numeric_limits<TimestampMs>::max() ? m_length : firstAtOrAfterLocked(last + 1);
    return {from, std::max(from, to)};
}

int DataLogger::nearestSampleLocked(int channel, TimestampMs time) const
{
    const float* values = m_data.at(channel).constData();
    const auto hasValue = [&](int k) { return !std::isnan(values[arrayIndex(k)]); };

    if (!m_timesAscending) {
        int best = -1;
        quint64 bestDistance = 0;
        for (int k = 0; k < m_length; ++k) {
            if (!hasValue(k))
                continue;
            const quint64 d = distance(timeAt(k), time);
            if (best < 0 || d < bestDistance) {
                best = k;
                bestDistance = d;
            }
        }
        return best;
    }

    // Sorted times: the nearest sample with a value is the first one at or
    // after the time or the last one before it; of equal times the earliest.
    const int p = firstAtOrAfterLocked(time);
    int after = p;
    while (after < m_length && !hasValue(after))
        ++after;
    int before = p - 1;
    while (before >= 0 && !hasValue(before))
        --before;
    if (before >= 0) {
        const TimestampMs t = timeAt(before);
        for (int k = before - 1; k >= 0 && timeAt(k) == t; --k) {
            if (hasValue(k))
                before = k;
        }
    }
    if (before < 0)
        return after < m_length ? after : -1;
    if (after >= m_length)
        return before;
    return distance(timeAt(before), time) <= distance(timeAt(after), time) ? before : after;
}

double DataLogger::getValueAtTime(KorvanId id, TimestampMs time) const
{
    QReadLocker locker(&m_lock);
    const int c = channelIndexLocked(id);
    if (c < 0)
        return 0.0;
    const int k = nearestSampleLocked(c, time);
    if (k < 0)
        return 0.0;
    return convert(conversion(id), m_data.at(c).at(arrayIndex(k)));
}

ValueRange DataLogger::getValueRange(KorvanId id) const
{
    QReadLocker locker(&m_lock);
    ValueRange range{0.0, 100.0};
    const int c = m_channelIndex.value(id, -1);
    KV_CHECK(c < m_valueRanges.size());
    if (c >= 0 && m_valueRanges.at(c)) {
        const ValueRange& stored = *m_valueRanges.at(c);
        const double pad = (stored.max - stored.min) * 0.05;
        range = ValueRange{stored.min - pad, stored.max + pad};
    }
    if (m_channelManager) {
        range.min = m_channelManager->value(id.raw(), range.min);
        range.max = m_channelManager->value(id.raw(), range.max);
    }
    return range;
}

void DataLogger::getSeriesInWindow(KorvanId id, TimestampMs start, TimestampMs end, TimestampMs margin,
                                   QList<float>& out, bool withTime) const
{
    out.clear();
    QReadLocker locker(&m_lock);
    const int c = channelIndexLocked(id);
    if (c < 0)
        return;
    const Conversion conv = conversion(id);
    const float* values = m_data.at(c).constData();
    const TimestampMs* times = m_timestamps.constData();
    const TimestampMs lo = start - margin;
    const TimestampMs hi = end + margin;
    const auto [k0, k1] = windowPositionsLocked(lo, hi);
    out.resize((withTime ? 2 : 1) * (k1 - k0));
    float* o = out.data();
    forEachArrayIndexLocked(k0, k1, [&](int i) {
        const float v = values[i];
        const TimestampMs t = times[i];
        if (std::isnan(v) || t < lo || t > hi)
            return;
        if (withTime)
            *o++ = float(t - end);
        *o++ = float(convert(conv, v));
    });
    out.resize(o - out.constData());
    if (withTime && out.size() <= 2) {
        const double last = m_lastValues.at(c);
        const float latest = std::isnan(last) ? 0.0f : float(convert(conv, last));
        out = {float(start - end), latest, 0.0f, latest};
    }
}

void DataLogger::getRecentSeries(KorvanId id, TimestampMs end, TimestampMs span, QList<float>& out,
                                 bool withTime) const
{
    out.clear();
    QReadLocker locker(&m_lock);
    const int c = channelIndexLocked(id);
    if (c < 0)
        return;
    out.reserve(2 * m_length);
    const Conversion conv = conversion(id);
    const float* values = m_data.at(c).constData();
    const TimestampMs oldest = end - span;
    int i = m_writeIndex;
    for (int n = 0; n < m_length; ++n) {
        const TimestampMs t = m_timestamps.at(i);
        if (t < oldest)
            break;
        if (!std::isnan(values[i])) {
            if (withTime)
                out.append(float(t - end));
            out.append(float(convert(conv, values[i])));
        }
        if (--i < 0)
            i += m_length;
    }
}

void DataLogger::getXYSeriesInWindow(KorvanId xId, KorvanId yId, TimestampMs start, TimestampMs end,
                                     QList<float>& outX, QList<float>& outY, Order order) const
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
    const float* xs = m_data.at(cx).constData();
    const float* ys = m_data.at(cy).constData();
    const TimestampMs* times = m_timestamps.constData();
    const auto [k0, k1] = windowPositionsLocked(start, end);
    outX.reserve(k1 - k0);
    outY.reserve(k1 - k0);
    forEachArrayIndexLocked(k0, k1, [&](int i) {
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
        const int channels = int(std::min(m_channelAllocations.size(), m_data.size()));
        values.reserve(channels);
        checkRingLocked();
        // Each channel on its own: gaps differ between channels.
        for (int c = 0; c < channels; ++c) {
            checkChannelLocked(c);
            const int k = nearestSampleLocked(c, time);
            if (k >= 0)
                values.append({m_channelAllocations.at(c), QVariant(m_data.at(c).at(arrayIndex(k)))});
        }
    }
    Q_EMIT historicValuesChanged(time, values);
}

bool DataLogger::saveToFile(const QString& path) const
{
    QReadLocker locker(&m_lock);
    checkRingLocked();
    QList<quint32> ids;
    ids.reserve(m_channelAllocations.size());
    for (const KorvanId id : m_channelAllocations)
        ids.append(id.raw());
    return DataLogFile::write(path, {m_timestamps, m_dataRaw, ids, m_startIndex, m_length, m_length});
}

bool DataLogger::saveWindowToFile(const QString& path, TimestampMs start, TimestampMs end) const
{
    QReadLocker locker(&m_lock);
    checkRingLocked();
    // Contiguous in ring order: from the first sample at or after start up to
    // the first sample after end.
    int first = -1;
    int count = 0;
    for (int k = 0; k < m_length; ++k) {
        const TimestampMs t = timeAt(k);
        if (t > end)
            break;
        if (first < 0) {
            if (t < start)
                continue;
            first = k;
        }
        ++count;
    }
    QList<quint32> ids;
    ids.reserve(m_channelAllocations.size());
    for (const KorvanId id : m_channelAllocations)
        ids.append(id.raw());
    return DataLogFile::write(path,
                              {m_timestamps, m_dataRaw, ids, first < 0 ? 0 : arrayIndex(first), count, m_length});
}

bool DataLogger::loadFromFile(const QString& path)
{
    DataLogFile::Content content;
    QString error;
    if (!DataLogFile::read(path, m_maxChannels, content, error)) {
        qInfo() << "Cannot load data log file" << path << error;
        return false;
    }
    if (content.timestamps.isEmpty()) {
        qInfo() << "Data log file holds no samples" << path;
        return false;
    }

    set_recordNewData(false);
    PendingSignals pending;
    {
        QWriteLocker locker(&m_lock);
        clearLocked(pending);
        m_fileLoaded = true;

        const int n = int(content.timestamps.size());
        m_timestamps = std::move(content.timestamps);
        m_lastLoggedTimeMs = m_timestamps.constLast();
        m_timesAscending = std::is_sorted(m_timestamps.cbegin(), m_timestamps.cend());

        const int channels = int(content.ids.size());
        KV_CHECK(content.raw.size() == channels);
        m_channelAllocations.clear();
        m_channelIndex.clear();
        for (const quint32 raw : std::as_const(content.ids)) {
            const KorvanId id(raw);
            if (!m_channelIndex.contains(id)) // the first of duplicates answers queries
                m_channelIndex.insert(id, int(m_channelAllocations.size()));
            m_channelAllocations.append(id);
        }
        m_channelLimitWarned = false;
        m_lastValues = QList<double>(channels, std::numeric_limits<double>::quiet_NaN());
        m_valueRanges = QList<std::optional<ValueRange>>(channels);
        m_dataRaw = std::move(content.raw);
        m_data.resize(channels);
        for (int c = 0; c < channels; ++c) {
            const KorvanId id = m_channelAllocations.at(c);
            const double rc = m_channelManager ? m_channelManager->lowpassTimeConstant(id) : 0.0;
            const QList<float>& raw = m_dataRaw.at(c);
            KV_CHECK(raw.size() == n);
            QList<float>& filtered = m_data[c];
            filtered.resize(n);
            for (int k = 0; k < n; ++k) {
                const float r = raw.at(k);
                if (!std::isfinite(r)) {
                    filtered[k] = MissingSample;
                    continue;
                }
                filtered[k] = float(m_filter->filter(id, quint64(m_timestamps.at(k)), r, rc));
                updateRange(c, r, r);
            }
        }
        m_length = n;
        m_writeIndex = n - 1;
        m_startIndex = 0;

        if (kv::assignIfChanged(m_lastOpenedLogPath, path))
            pending.path = path;
        pending.oldestFirst = true;
        if (kv::assignIfChanged(m_oldestRecordedData, m_timestamps.constFirst()))
            pending.oldest = m_oldestRecordedData;
        if (kv::assignIfChanged(m_newestRecordedData, m_timestamps.constLast()))
            pending.newest = m_newestRecordedData;
    }
    emitPending(pending);
    Q_EMIT logFileOpened();
    return true;
}

void DataLogger::reloadLogIfOpen()
{
    const QString path = lastOpenedLogPath();
    if (!path.isEmpty())
        loadFromFile(path);
}
