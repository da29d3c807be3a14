#include "LiveDataFilter.h"

#include <cmath>

#include "core/InternalCheck.h"
#include "core/LiveValueBatch.h"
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
    // The caller's list is shared with the logger: a new list is written once
    // rather than copied and then changed value by value.
    QList<std::pair<KorvanId, QVariant>> out;
    out.reserve(data.size());
    qsizetype position = 0;
    for (const auto& pair : std::as_const(data)) {
        const KorvanId id = pair.first;
        double sample = 0.0;
        if (!id.string()) {
            const std::optional<double> held = heldDouble(pair.second);
            sample = held ? *held : pair.second.toDouble();
        }
        if (id.string() || !std::isfinite(sample)) {
            out.append(pair);
        } else {
            const double rc = m_channelManager->lowpassTimeConstant(id);
            out.emplaceBack(id, QVariant(m_filter.filterInBatch(position, id, now, sample, rc)));
        }
        ++position;
    }
    emit outputValues(monotonicTimestampMs, out);
}
