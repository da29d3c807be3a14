#include "LiveDataFilter.h"

#include <cmath>

#include "core/InternalCheck.h"
#include "service/channels/ChannelManager.h"

LiveDataFilter::LiveDataFilter(ChannelManager* channelManager, const Clock* clock)
    : m_channelManager(channelManager)
    , m_clock(clock)
    , m_filter(channelManager)
{
    KV_CHECK(m_channelManager && m_clock);
}

void LiveDataFilter::inputValues(qulonglong monotonicTimestampMs, QList<std::pair<KorvanId, QVariant>> data)
{
    // The batch's own time stamp is the sender's; filtering runs on arrival time.
    const auto now = static_cast<quint64>(m_clock->wallMs());
    for (auto& [id, value] : data) {
        if (id.string())
            continue;
        const double sample = value.toDouble();
        if (!std::isfinite(sample))
            continue;
        value = m_filter.filter(id, now, sample, m_channelManager->lowpassTimeConstant(id));
    }
    emit outputValues(monotonicTimestampMs, data);
}
