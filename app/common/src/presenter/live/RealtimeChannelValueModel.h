#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>

#include "core/PropertyMacros.h"
#include "RealtimeChannelData.h"
#include "core/KorvanId.h"

// \brief One channel of a `RealtimeChannelData` for QML: its latest value,
// display text, units and status, each notified only when it changes.
class RealtimeChannelValueModel : public QObject
{
    Q_OBJECT
    KV_PROPERTY(RealtimeChannelData*, realTimeDataSource, nullptr)
    KV_PROPERTY(KorvanId::Raw, channelId, 0)
    KV_READONLY_PROPERTY(QVariant, value, {})
    KV_READONLY_PROPERTY(QString, displayValue, {})
    KV_READONLY_PROPERTY(QString, units, {})
    KV_READONLY_PROPERTY(bool, valid, false)
    KV_READONLY_PROPERTY(bool, stale, false)
    KV_READONLY_PROPERTY(bool, timedOut, false)

public:
    explicit RealtimeChannelValueModel(QObject* parent = nullptr);

private slots:
    void updateChannelValue();
    void updateChannelStatus();
    void updateUnits();
    void channelManagerChannelUnitsChanging(KorvanId id);

private:
    void onSourceChanged(RealtimeChannelData* source);
    void updateAll();

    QPointer<RealtimeChannelData> m_connectedSource;
};
