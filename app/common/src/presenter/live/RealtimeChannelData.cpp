#include "RealtimeChannelData.h"

#include "core/InternalCheck.h"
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
    return statusFor(m_channelManager->neverStale(id), m_aging.ageMs(id, now));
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
    for (const auto& [id, value] : std::as_const(newValues)) {
        auto cached = m_statusCache.find(id);
        if (cached == m_statusCache.end())
            cached = m_statusCache.insert(id, statusAt(id, now));
        m_values.insert(id, value);
        m_aging.markArrival(id, now);
        // Age 0: the rule gives Active, never stale or not.
        if (cached.value() != ChannelStatus::Active) {
            cached.value() = ChannelStatus::Active;
            statusChanged = true;
        }
    }
    if (!m_statusTimer.isActive() && m_aging.hasArrivals())
        m_statusTimer.start();
    if (statusChanged)
        emit realtimeChannelStatusChanged();
    emit realtimeChannelValuesChanged(monotonicTimestampMs, newValues);
}

QVariant RealtimeChannelData::getChannelValue(KorvanId::Raw channelId)
{
    return m_values.value(KorvanId(channelId));
}

void RealtimeChannelData::setStatusAgingPaused(bool paused)
{
    m_aging.setPaused(paused);
}

void RealtimeChannelData::scanChannelStatus()
{
    if (m_aging.paused())
        return;
    if (!m_aging.hasArrivals()) {
        m_statusTimer.stop();
        return;
    }
    const qint64 now = m_aging.now();
    bool changed = false;
    for (auto it = m_aging.arrivals().cbegin(); it != m_aging.arrivals().cend(); ++it) {
        const ChannelStatus status = statusAt(it.key(), now);
        auto cached = m_statusCache.find(it.key());
        if (cached == m_statusCache.end()) {
            m_statusCache.insert(it.key(), status);
        } else if (cached.value() != status) {
            cached.value() = status;
            changed = true;
        }
    }
    if (changed)
        emit realtimeChannelStatusChanged();
}
