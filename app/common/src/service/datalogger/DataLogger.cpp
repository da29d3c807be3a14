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
#include <set>
#include <vector>
#include <cmath>
#include <utility>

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

        if (m_resumePending) {
            m_resumePending = false;
            m_timeOffsetMs = TimestampMs(monotonicTimestampMs) - m_lastLoggedTimeMs;
        }
        // Pauses over time stamps that jump back could push the logger clock
        // out of range.
        TimestampMs t = kv::clampTimestamp(TimestampMs(monotonicTimestampMs) - m_timeOffsetMs);
        if (m_ring.size() > 0 && t < m_lastLoggedTimeMs) {
            // The sender's stamps went back (a restarted service counts from
            // 0 again): the logger clock goes on from where it stands, so the
            // ring's times stay in order.
            t = std::max(clockNow, m_lastLoggedTimeMs);
            m_timeOffsetMs = TimestampMs(monotonicTimestampMs) - t;
        }
        m_ring.push(t);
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
    m_timeOffsetMs = 0;
    m_lastLoggedTimeMs = 0;
    m_resumePending = false;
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
    QReadLocker locker(&m_lock);
    const int c = m_channelIndex.value(id, -1);
    if (c < 0)
        return 0.0;
    const double latest = m_ring.latestValue(c);
    if (std::isnan(latest))
        return 0.0;
    return convert(conversion(id), latest);
}

double DataLogger::getValueAtTime(KorvanId id, TimestampMs time) const
{
    QReadLocker locker(&m_lock);
    const int c = channelIndexLocked(id);
    if (c < 0)
        return 0.0;
    const int k = m_ring.nearestSample(c, kv::clampTimestamp(time));
    if (k < 0)
        return 0.0;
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

void DataLogger::getSeriesInWindow(KorvanId id, TimestampMs start, TimestampMs end, TimestampMs margin,
                                   QList<float>& out, bool withTime) const
{
    out.clear();
    QReadLocker locker(&m_lock);
    const int c = channelIndexLocked(id);
    if (c < 0)
        return;
    const Conversion conv = conversion(id);
    const float* values = m_ring.values(c);
    const TimestampMs* times = m_ring.times();
    start = kv::clampTimestamp(start);
    end = kv::clampTimestamp(end);
    margin = kv::clampTimestamp(margin);
    const TimestampMs lo = start - margin;
    const TimestampMs hi = end + margin;
    const auto [k0, k1] = m_ring.windowPositions(lo, hi);
    out.resize((withTime ? 2 : 1) * (k1 - k0));
    float* o = out.data();
    m_ring.forEachArrayIndex(k0, k1, [&](int i) {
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
        const double last = m_ring.latestValue(c);
        const float latest = std::isnan(last) ? 0.0f : float(convert(conv, last));
        out = {float(start - end), latest, 0.0f, latest};
    }
}

void DataLogger::getRecentSeries(KorvanId id, TimestampMs end, TimestampMs span, QList<float>& out, bool withTime) const
{
    out.clear();
    QReadLocker locker(&m_lock);
    const int c = channelIndexLocked(id);
    if (c < 0)
        return;
    out.reserve(2 * m_ring.size());
    const Conversion conv = conversion(id);
    const float* values = m_ring.values(c);
    const TimestampMs* times = m_ring.times();
    end = kv::clampTimestamp(end);
    const TimestampMs oldest = end - kv::clampTimestamp(span);
    m_ring.forEachArrayIndexNewestFirst([&](int i) {
        const TimestampMs t = times[i];
        if (t < oldest)
            return false;
        if (!std::isnan(values[i])) {
            if (withTime)
                out.append(float(t - end));
            out.append(float(convert(conv, values[i])));
        }
        return true;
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

bool DataLogger::saveToFile(const QString& path) const
{
    QReadLocker locker(&m_lock);
    m_ring.checkRing();
    const int n = m_ring.size();
    return DataLogFile::write(path,
                              {m_ring.timestamps(), m_ring.rawValues(), channelIdsLocked(), m_ring.startIndex(), n, n});
}

bool DataLogger::saveWindowToFile(const QString& path, TimestampMs start, TimestampMs end) const
{
    QReadLocker locker(&m_lock);
    m_ring.checkRing();
    const auto [first, count] = m_ring.contiguousWindow(kv::clampTimestamp(start), kv::clampTimestamp(end));
    return DataLogFile::write(
        path, {m_ring.timestamps(), m_ring.rawValues(), channelIdsLocked(), first, count, m_ring.size()});
}

bool DataLogger::loadFromFile(const QString& path)
{
    bool empty = false;
    QString error;
    const auto use = [&](const DataLogFile::View& view) {
        empty = view.count == 0;
        if (!empty)
            install(view.timestamps, view.count, view.ids, view.raw, path, Source::DataLogFile);
    };
    if (!DataLogFile::read(path, m_maxChannels, use, error)) {
        qInfo() << "Cannot load data log file" << path << error;
        return false;
    }
    if (empty) {
        qInfo() << "Data log file holds no samples" << path;
        return false;
    }
    return true;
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
    QList<float*> columns(channels);
    for (qint64 c = 0; c < channels; ++c)
        columns[c] = raw[c].data();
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
    log->seek(0);
    for (int k = 0; k < n; ++k) {
        const log22::Record* record = log->nextRecord();
        KV_CHECK(record);
        times[k] = TimestampMs(record->time);
        for (size_t place = 0; place < record->values.size(); ++place) {
            const auto& [id, value] = record->values[place];
            const int c = channelOf(place, id);
            if (c >= 0)
                columns[c][k] = float(value);
        }
    }
    QList<const float*> rawColumns(columns.cbegin(), columns.cend());
    install(times.constData(), n, QList<quint32>(ids.cbegin(), ids.cend()), rawColumns, UnnamedLogPath,
            Source::DeviceLog);
}

std::pair<float, float> DataLogger::filterLocked(int channel, const TimestampMs* times, const float* raw,
                                                 float* filtered, int n)
{
    const KorvanId id = m_channelAllocations.at(channel);
    const double rc = m_channelManager ? m_channelManager->lowpassTimeConstant(id) : 0.0;
    return m_filter->filterSeries(id, times, raw, filtered, n, rc);
}

void DataLogger::install(const TimestampMs* times, int n, const QList<quint32>& ids, const QList<const float*>& raw,
                         const QString& path, Source source)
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
        m_ring.load(times, n, int(ids.size()), [&](int c, float* rawOut, float* filtered) {
            std::copy(raw.at(c), raw.at(c) + n, rawOut);
            return filterLocked(c, times, rawOut, filtered, n);
        });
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
