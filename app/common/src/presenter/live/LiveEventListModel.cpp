/*
 * Holds the latest events with the newest at row 0. updateEvents stamps a whole batch with one
 * wall-clock reading and puts it in front; once the list is full, rows are rewritten in place and
 * reported as changed instead of being removed and inserted. Names are looked up on each read, so
 * a change of channel properties needs just a signal.
 */
#include "LiveEventListModel.h"

#include "core/InternalCheck.h"
#include "service/channels/ChannelManager.h"

LiveEventListModel::LiveEventListModel(ChannelManager* channelManager, const Clock* clock)
    : m_channelManager(channelManager)
    , m_clock(clock)
{
    KV_CHECK(m_channelManager && m_clock);
    m_rows.reserve(Capacity);
    connect(m_channelManager, &ChannelManagerCommon::channelPropertiesChanged, this, [this] {
        if (!m_rows.isEmpty())
            emit dataChanged(index(0), index(rowCount() - 1), {ChannelIdRole, NameRole, TimeStampRole});
    });
}

int LiveEventListModel::rowCount(const QModelIndex&) const
{
    return static_cast<int>(m_rows.size());
}

QVariant LiveEventListModel::data(const QModelIndex& index, int role) const
{
    if (index.row() < 0 || index.row() >= m_rows.size())
        return {};
    const Row& row = m_rows.at(index.row());
    switch (role) {
    case NameRole: return m_channelManager->name(row.id.raw());
    case ChannelIdRole: return static_cast<uint>(row.id.raw());
    case TimeStampRole: return row.timeStampMs;
    default: return {};
    }
}

QHash<int, QByteArray> LiveEventListModel::roleNames() const
{
    return {{NameRole, "name"}, {ChannelIdRole, "channelID"}, {TimeStampRole, "timeStamp"}};
}

void LiveEventListModel::updateEvents(qulonglong monotonicTimestampMs, QList<std::pair<KorvanId, QVariant>> events)
{
    Q_UNUSED(monotonicTimestampMs);
    if (events.isEmpty())
        return;

    // Newest first: the batch's last events, reversed, at most a full list.
    const qint64 now = m_clock->wallMs();
    QList<Row> incoming;
    for (qsizetype i = events.size() - 1; i >= 0 && incoming.size() < Capacity; --i)
        incoming.append({events.at(i).first, now});
    const int k = static_cast<int>(incoming.size());
    const int c = rowCount();

    // k is at least 1 because an empty batch has returned above, so the inserted range 0 to k - 1
    // is valid.
    if (c + k <= Capacity) {
        beginInsertRows({}, 0, k - 1);
        m_rows = incoming + m_rows;
        endInsertRows();
        return;
    }
    // With 7 rows and 5 new events, m is 3: the three oldest new rows are inserted on top, then
    // the list becomes the 5 new rows followed by the first 5 previous ones.
    const QList<Row> previous = m_rows;
    if (c < Capacity) {
        // Fill the list with the oldest of the new rows, then rewrite it in place.
        const int m = Capacity - c;
        beginInsertRows({}, 0, m - 1);
        m_rows = incoming.mid(k - m) + m_rows;
        endInsertRows();
    }
    m_rows = incoming + previous.mid(0, Capacity - k);
    // An empty role list tells views that all roles may have changed.
    emit dataChanged(index(0), index(Capacity - 1), {});
}

void LiveEventListModel::clear()
{
    beginResetModel();
    m_rows.clear();
    endResetModel();
}
