#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QTimer>
#include <QVariant>

#include <optional>
#include <utility>
#include <vector>

#include "platform/Clock.h"
#include "ChannelStatusAging.h"
#include "core/BatchLayoutCache.h"
#include "core/KorvanId.h"

class ChannelManager;

// \brief Latest value, arrival time and status of every channel it has seen.
// Statuses age on a monotonic clock (never the batch time stamp) and are
// rescanned every 250 ms.
class RealtimeChannelData : public QObject
{
    Q_OBJECT

public:
    enum class ChannelStatus { Active = 0, Stale = 1, TimedOut = 2 };
    Q_ENUM(ChannelStatus)

    static constexpr qint64 StaleAfterMs = 1500;
    static constexpr qint64 TimedOutAfterMs = 5000;
    static constexpr int ScanIntervalMs = 250;

    explicit RealtimeChannelData(ChannelManager* channelManager, QObject* parent = nullptr,
                                 const Clock* clock = Clock::system());

    /// The status rule: never-stale channels are Active; no value is TimedOut;
    /// otherwise by age against the two thresholds.
    [[nodiscard]] static ChannelStatus statusFor(bool neverStale, std::optional<qint64> ageMs);

    [[nodiscard]] ChannelStatus channelStatus(KorvanId::Raw id) const;
    [[nodiscard]] ChannelManager* channelManager() const { return m_channelManager; }

signals:
    void realtimeChannelValuesChanged(qulonglong monotonicTimestampMs, QList<std::pair<KorvanId, QVariant>> newValues);
    void realtimeChannelStatusChanged();

public slots:
    void realtimeChannelValuesUpdate(qulonglong monotonicTimestampMs, QList<std::pair<KorvanId, QVariant>> newValues);
    QVariant getChannelValue(KorvanId::Raw channelId);
    void setStatusAgingPaused(bool paused);

private slots:
    void scanChannelStatus();

private:
    // A channel seen at least once: its latest value, the clock reading when
    // it arrived and the status last computed for it.
    struct Channel
    {
        KorvanId id;
        ChannelStatus status;
        qint64 arrival;
        QVariant value;
    };

    [[nodiscard]] ChannelStatus statusAt(KorvanId id, qint64 now) const;
    [[nodiscard]] const Channel* find(KorvanId id) const;
    // The slot of an id, added with its status before the first value.
    [[nodiscard]] int slotFor(KorvanId id, qint64 now);

    ChannelManager* m_channelManager;
    ChannelStatusAging m_aging;
    // Slots never move: channels are only ever added.
    std::vector<Channel> m_channels;
    QHash<KorvanId, int> m_slots;
    BatchLayoutCache m_layout;
    QTimer m_statusTimer;
};
