/*
 * Turns batches of live values into a sorted list model. updateValues stores values, arrival times
 * and an Active status, starts the scan timer, inserts rows for new ids and then reports value and
 * status for the whole list. The timer compares each row's status with the cached one and signals
 * the rows that differ, while data() works the status out from the current age. Rows hold nothing
 * but ids; the rest sits in hashes keyed by id, so rows can shift without touching it.
 */
#include "LiveDataListModel.h"

#include <algorithm>

#include "core/InternalCheck.h"
#include "core/LiveValueBatch.h"
#include "service/channels/ChannelManager.h"

LiveDataListModel::LiveDataListModel(ChannelManager* channelManager, QObject* parent, const Clock* clock)
    : QAbstractListModel(parent)
    , m_channelManager(channelManager)
    , m_aging(clock)
    , m_statusTimer(this)
{
    KV_CHECK(m_channelManager);
    registerLiveValueListAlias();
    m_statusTimer.setInterval(RealtimeChannelData::ScanIntervalMs);
    connect(&m_statusTimer, &QTimer::timeout, this, &LiveDataListModel::scanChannelStatus);
    connect(m_channelManager, &ChannelManagerCommon::channelPropertiesChanged, this, [this] {
        emitRowsChanged({NameRole, UnitsRole});
    });
    // The value role goes along with the units because data() asks the channel manager for the
    // display text on each read, so views have to read it again.
    connect(m_channelManager, &ChannelManagerCommon::channelUnitsChanged, this, [this](KorvanId id) {
        for (int row = 0; row < m_rows.size(); ++row) {
            if (m_rows.at(row) == id)
                emit dataChanged(index(row), index(row), {ValueRole, UnitsRole});
        }
    });
}

int LiveDataListModel::rowCount(const QModelIndex&) const
{
    return static_cast<int>(m_rows.size());
}

QVariant LiveDataListModel::data(const QModelIndex& index, int role) const
{
    // An invalid index has row -1 and is turned away here as well.
    if (index.row() < 0 || index.row() >= m_rows.size())
        return {};
    const KorvanId id = m_rows.at(index.row());
    switch (role) {
    case NameRole: return m_channelManager->name(id.raw());
    case ValueRole: return m_channelManager->displayValue(id.raw(), m_values.value(id), true);
    case UnitsRole: return m_channelManager->units(id.raw());
    case ChannelIdRole: return static_cast<uint>(id.raw());
    case AccessLevelRole: return static_cast<int>(m_channelManager->accessLevel(id.raw()));
    case StatusRole: return static_cast<int>(statusAt(id, m_aging.now()));
    default: return {};
    }
}

QHash<int, QByteArray> LiveDataListModel::roleNames() const
{
    return {{NameRole, "name"},
            {ValueRole, "value"},
            {UnitsRole, "units"},
            {ChannelIdRole, "channelID"},
            {AccessLevelRole, "accessLevel"},
            {StatusRole, "status"}};
}

RealtimeChannelData::ChannelStatus LiveDataListModel::statusAt(KorvanId id, qint64 now) const
{
    return RealtimeChannelData::statusFor(m_channelManager->neverStale(id), m_aging.ageMs(id, now));
}

void LiveDataListModel::emitRowsChanged(const QList<int>& roles)
{
    if (!m_rows.isEmpty())
        emit dataChanged(index(0), index(rowCount() - 1), roles);
}

void LiveDataListModel::updateValues(qulonglong monotonicTimestampMs, QList<std::pair<KorvanId, QVariant>> values)
{
    Q_UNUSED(monotonicTimestampMs);
    // One reading serves the whole batch. During a pause it is the pause start, so a value that
    // arrives then has age 0 and keeps it until the resume.
    const qint64 now = m_aging.now();
    QList<KorvanId> added;
    for (const auto& [id, value] : std::as_const(values)) {
        auto known = m_values.find(id);
        if (known == m_values.end()) {
            // The insert makes the id known, so an id that occurs twice in a batch is added to the
            // new rows once and the later value wins.
            m_values.insert(id, value);
            added.append(id);
        } else {
            known.value() = value;
        }
        m_aging.markArrival(id, now);
        m_statusCache.insert(id, RealtimeChannelData::ChannelStatus::Active); // age 0
    }
    if (!m_statusTimer.isActive() && m_aging.hasArrivals())
        m_statusTimer.start();

    // Values, arrivals and statuses are stored first, so a view that reads a row as soon as it is
    // inserted finds its data.
    insertNewRows(added);
    emitRowsChanged({ValueRole, StatusRole});
}

// By base id, and within one base id by raw id.
bool LiveDataListModel::displayedBefore(KorvanId a, KorvanId b)
{
    return a.baseId() != b.baseId() ? a.baseId() < b.baseId() : a.raw() < b.raw();
}

void LiveDataListModel::insertNewRows(QList<KorvanId> ids)
{
    // The ids must be free of duplicates and not yet in m_rows. With base ids 10, 20, 30 in the
    // rows and 12, 15, 25 new, 12 and 15 go in as rows 1 to 2, then 25 as row 4.
    std::sort(ids.begin(), ids.end(), displayedBefore);
    // Ids that land between the same two rows go in as one block.
    for (qsizetype first = 0; first < ids.size();) {
        const auto at = std::lower_bound(m_rows.cbegin(), m_rows.cend(), ids.at(first), displayedBefore);
        const qsizetype row = at - m_rows.cbegin();
        qsizetype end = first + 1;
        while (end < ids.size() && (at == m_rows.cend() || displayedBefore(ids.at(end), *at)))
            ++end;
        beginInsertRows({}, int(row), int(row + end - first - 1));
        // This invalidates the iterator at, which is why the end of the block is found beforehand
        // and each block searches afresh. The default ids are overwritten before endInsertRows.
        m_rows.insert(row, end - first, KorvanId());
        std::copy(ids.cbegin() + first, ids.cbegin() + end, m_rows.begin() + row);
        endInsertRows();
        first = end;
    }
}

void LiveDataListModel::setStatusAgingPaused(bool paused)
{
    if (m_aging.setPaused(paused))
        emitRowsChanged({StatusRole});
}

void LiveDataListModel::clear()
{
    beginResetModel();
    m_statusTimer.stop();
    m_values.clear();
    // Drops the arrivals but not the pause state, so a paused model stays paused after a clear.
    m_aging.clear();
    m_statusCache.clear();
    m_rows.clear();
    endResetModel();
}

QList<KorvanId> LiveDataListModel::allChannelIds() const
{
    return m_rows;
}

void LiveDataListModel::scanChannelStatus()
{
    if (m_aging.paused())
        return;
    if (m_rows.isEmpty()) {
        m_statusTimer.stop();
        return;
    }
    const qint64 now = m_aging.now();
    for (int row = 0; row < m_rows.size(); ++row) {
        const KorvanId id = m_rows.at(row);
        const auto status = statusAt(id, now);
        auto cached = m_statusCache.find(id);
        if (cached == m_statusCache.end()) {
            m_statusCache.insert(id, status);
        } else if (cached.value() != status) {
            cached.value() = status;
            emit dataChanged(index(row), index(row), {StatusRole});
        }
    }
}
