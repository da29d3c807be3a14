/*
 * Checks a batch of live values in one pass and then emits it: without events or refused channels
 * it goes out whole, otherwise a second pass sorts it into two lists that keep the batch order.
 * Admitted ids stay in m_channels for the life of the object, and events take no place there.
 */
#include "LiveValueDispatcher.h"

#include <QtDebug>

#include <algorithm>

bool LiveValueDispatcher::admit(KorvanId id)
{
    if (m_channels.contains(id))
        return true;
    if (m_channels.size() < MaxChannels) {
        m_channels.insert(id);
        return true;
    }
    if (!std::exchange(m_warned, true))
        qWarning() << "Live values: more than" << MaxChannels << "channels; values of further channels are dropped";
    return false;
}

void LiveValueDispatcher::updateLiveValues(qulonglong monotonicTimestampMs, QList<std::pair<KorvanId, QVariant>> values)
{
    bool anyEvent = false;
    bool anyDropped = false;
    for (const auto& [id, value] : std::as_const(values)) {
        if (id.event())
            anyEvent = true;
        else if (!admit(id))
            anyDropped = true;
    }

    // The common case, known channels and no events, passes the caller's list on unchanged.
    if (!anyEvent && !anyDropped) {
        if (!values.isEmpty())
            emit liveDataValuesRecieved(monotonicTimestampMs, values);
        return;
    }

    QList<std::pair<KorvanId, QVariant>> events;
    QList<std::pair<KorvanId, QVariant>> channels;
    channels.reserve(values.size());
    for (const auto& pair : std::as_const(values)) {
        // Membership is enough here, since the first pass has already admitted the ids that fit;
        // refused ones end up in neither list.
        if (pair.first.event())
            events.append(pair);
        else if (m_channels.contains(pair.first))
            channels.append(pair);
    }
    if (anyEvent)
        emit liveEventsRecieved(monotonicTimestampMs, events);
    if (!channels.isEmpty())
        emit liveDataValuesRecieved(monotonicTimestampMs, channels);
}
