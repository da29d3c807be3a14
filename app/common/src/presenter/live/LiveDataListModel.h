#pragma once

#include <QAbstractListModel>
#include <QHash>
#include <QList>
#include <QTimer>
#include <QVariant>

#include <utility>

#include "platform/Clock.h"
#include "ChannelStatusAging.h"
#include "RealtimeChannelData.h"
#include "core/KorvanId.h"

class ChannelManager;

// \brief One row per channel that has had a live value: name, display text,
// units, access level and status, ordered by base id. Statuses age on a
// monotonic clock and are rescanned every 250 ms.
class LiveDataListModel : public QAbstractListModel
{
    Q_OBJECT

public:
    enum Role {
        NameRole = Qt::UserRole,
        ValueRole,
        UnitsRole,
        ChannelIdRole,
        AccessLevelRole,
        StatusRole,
    };

    explicit LiveDataListModel(ChannelManager* channelManager, QObject* parent = nullptr,
                               const Clock* clock = Clock::system());

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

public slots:
    void updateValues(qulonglong monotonicTimestampMs, QList<std::pair<KorvanId, QVariant>> values);
    void setStatusAgingPaused(bool paused);
    void clear();
    QList<KorvanId> allChannelIds() const;

private slots:
    void scanChannelStatus();

private:
    [[nodiscard]] RealtimeChannelData::ChannelStatus statusAt(KorvanId id, qint64 now) const;
    void emitRowsChanged(const QList<int>& roles);
    [[nodiscard]] static bool displayedBefore(KorvanId a, KorvanId b);
    // New ids into the rows at their sorted places, with row signals.
    void insertNewRows(QList<KorvanId> ids);

    ChannelManager* m_channelManager;
    ChannelStatusAging m_aging;
    QHash<KorvanId, QVariant> m_values;
    QHash<KorvanId, RealtimeChannelData::ChannelStatus> m_statusCache;
    QList<KorvanId> m_rows;
    QTimer m_statusTimer;
};
