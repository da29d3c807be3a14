#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QVariant>

#include <utility>

#include "platform/Clock.h"
#include "core/KorvanId.h"

class ChannelManager;

// \brief The ten most recent events, newest first, each with its name, id
// and the wall-clock time at which it arrived.
class LiveEventListModel : public QAbstractListModel
{
    Q_OBJECT

public:
    enum Role {
        NameRole = Qt::UserRole,
        ChannelIdRole,
        TimeStampRole,
    };
    static constexpr int Capacity = 10;

    explicit LiveEventListModel(ChannelManager* channelManager, const Clock* clock = Clock::system());

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

public slots:
    void clear();
    void updateEvents(qulonglong monotonicTimestampMs, QList<std::pair<KorvanId, QVariant>> events);

private:
    struct Row
    {
        KorvanId id;
        qint64 timeStampMs = 0;
    };

    ChannelManager* m_channelManager;
    const Clock* m_clock;
    QList<Row> m_rows;
};
