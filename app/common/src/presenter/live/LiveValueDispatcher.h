#pragma once

#include <QList>
#include <QObject>
#include <QSet>
#include <QVariant>

#include <utility>

#include "core/KorvanId.h"
#include "service/datalogger/DataLogger.h"

// \brief Splits a live value batch into events (id bit 29 set) and channel
// values; events are emitted first. Takes at most MaxChannels distinct
// channel ids, as the data logger does: values of further channels a peer
// names are dropped, with one warning.
class LiveValueDispatcher : public QObject
{
    Q_OBJECT

public:
    static constexpr int MaxChannels = DataLogger::DefaultMaxChannels;

    using QObject::QObject;

signals:
    void liveDataValuesRecieved(qulonglong monotonicTimestampMs, QList<std::pair<KorvanId, QVariant>> values);
    void liveEventsRecieved(qulonglong monotonicTimestampMs, QList<std::pair<KorvanId, QVariant>> values);

public slots:
    void updateLiveValues(qulonglong monotonicTimestampMs, QList<std::pair<KorvanId, QVariant>> values);

private:
    // True for a channel already taken or one that still fits.
    bool admit(KorvanId id);

    QSet<KorvanId> m_channels;
    bool m_warned = false;
};
