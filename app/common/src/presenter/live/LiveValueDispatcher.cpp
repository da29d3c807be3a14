#include "LiveValueDispatcher.h"

#include <algorithm>

void LiveValueDispatcher::updateLiveValues(qulonglong monotonicTimestampMs, QList<std::pair<KorvanId, QVariant>> values)
{
    const auto isEvent = [](const std::pair<KorvanId, QVariant>& pair) { return pair.first.event(); };

    // The common case, no events at all, passes the caller's list on unchanged.
    if (std::none_of(values.cbegin(), values.cend(), isEvent)) {
        if (!values.isEmpty())
            emit liveDataValuesRecieved(monotonicTimestampMs, values);
        return;
    }

    QList<std::pair<KorvanId, QVariant>> events;
    QList<std::pair<KorvanId, QVariant>> channels;
    channels.reserve(values.size());
    for (const auto& pair : std::as_const(values))
        (isEvent(pair) ? events : channels).append(pair);
    emit liveEventsRecieved(monotonicTimestampMs, events);
    if (!channels.isEmpty())
        emit liveDataValuesRecieved(monotonicTimestampMs, channels);
}
