/*
 * Turns incoming batches of channel values into samples on the logger clock and keeps the
 * bookkeeping of channels, pauses and signals around them. A batch passes from logValues through
 * channel lookup and the conversion of its stamp to logger time into the ring, where each channel
 * gets its raw and filtered value. Pausing, resuming and a new sender connection act through flags
 * that the next stored batch consumes. Signals raised by changed state are collected in a
 * PendingSignals while the write lock is held and emitted after it is released, because receivers
 * may call back into the logger.
 */
#include "service/datalogger/DataLogger.h"

#include "service/ChannelFilter.h"
#include "core/InternalCheck.h"
#include "core/LiveValueBatch.h"
#include "service/channels/ChannelManager.h"

#include <QDebug>
#include <QMetaObject>
#include <QReadLocker>
#include <QTimer>
#include <QVarLengthArray>
#include <QWriteLocker>

#include <algorithm>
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

} // namespace

DataLogger::DataLogger(ChannelManager* channelManager, QObject* parent)
    : QObject(parent)
    , m_channelManager(channelManager)
    , m_filter(std::make_unique<ChannelFilter>())
{
    // Registered under this name so that a log can be passed as an argument through queued calls.
    qRegisterMetaType<std::shared_ptr<log22::Log>>("std::shared_ptr<log22::Log>");
    m_sampleTimerStart = m_clock->monotonicMs();

    connect(this, &DataLogger::recordNewDataChanged, this, &DataLogger::onRecordNewDataChanged);
    if (m_channelManager) {
        // The zero timer defers the reload to the event loop, so it runs after the code that
        // changed the filter has returned.
        connect(m_channelManager, &ChannelManagerCommon::channelLowpassFilterChanged, this,
                [this] { QTimer::singleShot(0, this, &DataLogger::reloadLogIfOpen); });
        // The samples stay the same, but queries answer in displayed units, so readers that
        // compare generations have to fetch again.
        connect(m_channelManager, &ChannelManagerCommon::channelUnitsChanged, this, [this] { bumpGeneration(); });
        connect(m_channelManager, &ChannelManagerCommon::channelPropertiesChanged, this, [this] { bumpGeneration(); });
    }
}

DataLogger::~DataLogger() = default;

void DataLogger::setMaxChannels(int maxChannels)
{
    QWriteLocker locker(&m_lock);
    // A negative limit counts as 0. Lowering the limit removes no channel that is already
    // allocated, because allocateChannelLocked looks up known ids before it tests the limit.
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
    // The start must come from the new clock: a difference between readings of two clocks would
    // mean nothing.
    m_sampleTimerStart = m_clock->monotonicMs();
}

void DataLogger::setClock(std::function<qint64()> monotonicMs)
{
    KV_CHECK(monotonicMs);
    auto clock = std::make_unique<FunctionClock>(std::move(monotonicMs));
    QWriteLocker locker(&m_lock);
    m_clock = clock.get();
    // m_clock already points to the new clock here, so destroying the previously owned one leaves
    // no dangling pointer.
    m_ownedClock = std::move(clock);
    m_sampleTimerStart = m_clock->monotonicMs();
}

// Time since the last stored batch, or since the timer was last restarted. Call it with the lock
// held, since setClock may swap the clock.
qint64 DataLogger::elapsedMs() const
{
    return m_clock->monotonicMs() - m_sampleTimerStart;
}

void DataLogger::logValues(qulonglong monotonicTimestampMs, Batch values)
{
    PendingSignals pending;
    {
        QWriteLocker locker(&m_lock);
        // Returning before the timer restarts lets the logger clock run on while batches are
        // ignored.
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
        // Channels are resolved before the sample is pushed, so a channel new in this batch
        // already has its place in the ring.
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
            // Resuming wins over a new time base. Both flags are dropped, or the next batch would
            // move the offset a second time.
            m_newTimeBasePending = false;
            // Example: with the last sample at 20000 and a batch stamped 95000, the offset becomes
            // 75000. The batch is logged at 20000, and one stamped 95100 at 20100.
            anchor(m_lastLoggedTimeMs);
        } else if (m_newTimeBasePending) {
            // The gap since the last sample is no pause: it keeps its length.
            m_newTimeBasePending = false;
            // With an empty ring there is no gap to keep, so the offset stays as it is.
            if (m_ring.size() > 0)
                anchor(clockNow);
        }
        if (m_ring.size() == 0)
            m_baseFirstStampMs = input;
        // Pauses over time stamps that jump back could push the logger clock
        // out of range.
        TimestampMs t = kv::clampTimestamp(input - m_timeOffsetMs);
        if (m_ring.size() > 0 && t < m_lastLoggedTimeMs) {
            // Example with offset and first stamp 100000 and the last sample at 20000: stamp
            // 119000 gives 19000, only 1000 back, and is logged at 20000. Stamp 112000 gives
            // 12000, which is 8000 back and counts as a restart, as does stamp 300, which lies
            // before the first stamp.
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
            // NaN and infinity are stored as raw values but kept away from the filter, whose state
            // they would spoil for later samples.
            if (std::isfinite(v)) {
                const double rc = m_channelManager ? m_channelManager->lowpassTimeConstant(id) : 0.0;
                m_ring.setNewestValue(c, v, m_filter->filterInBatch(p, id, quint64(t), v, rc));
            } else {
                m_ring.setNewestValue(c, v);
            }
        }

        m_ring.finishSample();
        m_ring.recomputeNextRange();
        // Queued, so posting under the lock is harmless: receivers run later from the event loop.
        QMetaObject::invokeMethod(this, &DataLogger::newValuesLogged, Qt::QueuedConnection);
    }
    emitPending(pending);
}

// Returns the ring index of id, adding a channel if it is new, or -1 when the limit is reached.
// Example: with a limit of 2, the ids 7, 9, 4 get 0, 1 and -1, and 7 still gets 0 afterwards.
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
    // The position in m_channelAllocations must equal the ring's index, since one number addresses
    // both.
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
    // With no offset, the next batch is logged at the sender's own stamp.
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

// Call it without the lock. A cleared path is announced before a new one, so receivers see the old
// log go before the next arrives.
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
    // Stopping needs no work here, because logValues tests the flag itself.
    if (!recordNewData)
        return;
    PendingSignals pending;
    {
        QWriteLocker locker(&m_lock);
        // Recording never continues a loaded file: its samples are dropped first, then the ring
        // returns to the capacity for live recording.
        if (m_fileLoaded) {
            m_fileLoaded = false;
            clearLocked(pending);
            m_ring.setCapacity(RingCapacity);
        } else {
            KV_CHECK(m_ring.capacity() == RingCapacity);
            qInfo() << "Recording";
            m_resumePending = true;
            // Restarted so that the pause does not count: if the last sample is at 20000,
            // resumeTime starts from there however long the pause was.
            m_sampleTimerStart = m_clock->monotonicMs();
        }
    }
    emitPending(pending);
    // currentTimeMs takes the read lock itself, so this must follow the release of the write lock.
    set_resumeTime(currentTimeMs(0));
}

void DataLogger::startNewTimeBase()
{
    QWriteLocker locker(&m_lock);
    // Takes effect with the next batch that is stored; ignored or refused batches leave it
    // pending.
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
