#pragma once

#include <QObject>
#include <QPointer>
#include <QQuickWindow>
#include <QString>
#include <QVariant>

#include "core/PropertyMacros.h"
#include "RealtimeChannelData.h"
#include "core/KorvanId.h"

// \brief One channel of a `RealtimeChannelData` for QML: its latest value,
// display text, units and status, each notified only when it changes.
// With a window, values that come faster than the window draws are shown
// once per frame: a value after an idle frame at once, the latest of those
// that arrive while frames follow each other just before the next frame; a
// batch that leaves the value as shown asks for no frame.
class RealtimeChannelValueModel : public QObject
{
    Q_OBJECT
    KV_PROPERTY(RealtimeChannelData*, realTimeDataSource, nullptr)
    KV_PROPERTY(KorvanId::Raw, channelId, 0)
    KV_PROPERTY(QQuickWindow*, window, nullptr)
    KV_READONLY_PROPERTY(QVariant, value, {})
    KV_READONLY_PROPERTY(QString, displayValue, {})
    KV_READONLY_PROPERTY(QString, units, {})
    KV_READONLY_PROPERTY(bool, valid, false)
    KV_READONLY_PROPERTY(bool, stale, false)
    KV_READONLY_PROPERTY(bool, timedOut, false)

public:
    explicit RealtimeChannelValueModel(QObject* parent = nullptr);

private slots:
    void channelValuesArrived();
    void frameStarting();
    void updateChannelValue();
    void updateChannelStatus();
    void updateUnits();
    void channelManagerChannelUnitsChanging(KorvanId id);

private:
    void onSourceChanged(RealtimeChannelData* source);
    void onWindowChanged(QQuickWindow* window);
    void updateAll();
    QVariant latestValue() const;

    QPointer<RealtimeChannelData> m_connectedSource;
    QPointer<QQuickWindow> m_connectedWindow;
    // A value was shown since the window's last frame.
    bool m_shownThisFrame = false;
    // A value waits for the next frame.
    bool m_valuePending = false;
    // The last frame showed a value that had waited: values are arriving
    // faster than frames, so each waits for the next one.
    bool m_pacing = false;
};
