/*
 * Stores the latest value of each channel in a slot and tracks how fresh it is. A batch resolves
 * its ids to slots, with slotFor adding unseen channels, overwrites value and arrival, and then
 * emits. The timer recomputes the stored statuses to detect changes, while channelStatus works
 * from the age at the time of the call. Arrival times live in the channels here; m_aging supplies
 * the clock reading and the pause length.
 */
#include "RealtimeChannelData.h"

#include "core/InternalCheck.h"
#include "core/LiveValueBatch.h"
#include "service/channels/ChannelManager.h"

RealtimeChannelData::RealtimeChannelData(ChannelManager* channelManager, QObject* parent, const Clock* clock)
    : QObject(parent)
    , m_channelManager(channelManager)
    , m_aging(clock)
    , m_statusTimer(this)
{
    KV_CHECK(m_channelManager);
    m_statusTimer.setInterval(ScanIntervalMs);
    connect(&m_statusTimer, &QTimer::timeout, this, &RealtimeChannelData::scanChannelStatus);
}

// An age of 1499 ms is Active, 1500 and 4999 are Stale, and 5000 is TimedOut.
RealtimeChannelData::ChannelStatus RealtimeChannelData::statusFor(bool neverStale, std::optional<qint64> ageMs)
{
    if (neverStale)
        return ChannelStatus::Active;
    if (!ageMs || *ageMs >= TimedOutAfterMs)
        return ChannelStatus::TimedOut;
    return *ageMs >= StaleAfterMs ? ChannelStatus::Stale : ChannelStatus::Active;
}

RealtimeChannelData::ChannelStatus RealtimeChannelData::statusAt(KorvanId id, qint64 now) const
{
    const Channel* channel = find(id);
    return statusFor(m_channelManager->neverStale(id),
                     channel ? std::optional<qint64>(now - channel->arrival) : std::nullopt);
}

const RealtimeChannelData::Channel* RealtimeChannelData::find(KorvanId id) const
{
    const auto it = m_slots.constFind(id);
    return it == m_slots.cend() ? nullptr : &m_channels[size_t(it.value())];
}

// Returns an index because adding a channel can reallocate m_channels, which would break a
// pointer. A new channel that can go stale starts as TimedOut, so its first value turns it Active
// and raises the status signal.
int RealtimeChannelData::slotFor(KorvanId id, qint64 now)
{
    const auto it = m_slots.constFind(id);
    if (it != m_slots.cend())
        return it.value();
    const int slot = int(m_channels.size());
    // The previous status of a channel never seen: the rule without an arrival.
    m_channels.push_back({id, statusFor(m_channelManager->neverStale(id), std::nullopt), now, QVariant()});
    m_slots.insert(id, slot);
    return slot;
}

RealtimeChannelData::ChannelStatus RealtimeChannelData::channelStatus(KorvanId::Raw id) const
{
    return statusAt(KorvanId(id), m_aging.now());
}

void RealtimeChannelData::realtimeChannelValuesUpdate(qulonglong monotonicTimestampMs,
                                                      QList<std::pair<KorvanId, QVariant>> newValues)
{
    const qint64 now = m_aging.now();
    bool statusChanged = false;
    const auto lookup = [this, now](KorvanId id) { return slotFor(id, now); };
    qsizetype position = 0;
    for (const auto& [id, value] : std::as_const(newValues)) {
        // The reference is taken after the lookup, which may grow the vector, and is used within
        // this iteration only.
        Channel& channel = m_channels[size_t(m_layout.slot(position++, id, lookup))];
        storeLiveValue(channel.value, value);
        channel.arrival = now;
        // Age 0: the rule gives Active, never stale or not.
        if (channel.status != ChannelStatus::Active) {
            channel.status = ChannelStatus::Active;
            statusChanged = true;
        }
    }
    if (!m_statusTimer.isActive() && !m_channels.empty())
        m_statusTimer.start();
    // Both signals follow after the whole batch is stored, so a listener that reads back a value
    // or status sees the new state.
    if (statusChanged)
        emit realtimeChannelStatusChanged();
    emit realtimeChannelValuesChanged(monotonicTimestampMs, newValues);
}

QVariant RealtimeChannelData::getChannelValue(KorvanId::Raw channelId)
{
    const Channel* channel = find(KorvanId(channelId));
    return channel ? channel->value : QVariant();
}

void RealtimeChannelData::setStatusAgingPaused(bool paused)
{
    // The arrivals of this class are not in m_aging, so the shift is applied by hand. It leaves
    // each age as it was during the pause, and no status signal is needed.
    const qint64 shift = m_aging.setPausedShift(paused);
    if (shift > 0) {
        for (Channel& channel : m_channels)
            channel.arrival += shift;
    }
}

void RealtimeChannelData::scanChannelStatus()
{
    if (m_aging.paused())
        return;
    if (m_channels.empty()) {
        m_statusTimer.stop();
        return;
    }
    const qint64 now = m_aging.now();
    bool changed = false;
    for (Channel& channel : m_channels) {
        const ChannelStatus status = statusFor(m_channelManager->neverStale(channel.id), now - channel.arrival);
        if (channel.status != status) {
            channel.status = status;
            changed = true;
        }
    }
    // One signal covers the whole scan and names no channel, so listeners query the ones they
    // show.
    if (changed)
        emit realtimeChannelStatusChanged();
}
