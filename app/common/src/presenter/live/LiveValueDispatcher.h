#pragma once

#include <QList>
#include <QObject>
#include <QVariant>

#include <utility>

#include "core/KorvanId.h"

// \brief Splits a live value batch into events (id bit 29 set) and channel
// values; events are emitted first. Holds no state.
class LiveValueDispatcher : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

signals:
    void liveDataValuesRecieved(qulonglong monotonicTimestampMs, QList<std::pair<KorvanId, QVariant>> values);
    void liveEventsRecieved(qulonglong monotonicTimestampMs, QList<std::pair<KorvanId, QVariant>> values);

public slots:
    void updateLiveValues(qulonglong monotonicTimestampMs, QList<std::pair<KorvanId, QVariant>> values);
};
