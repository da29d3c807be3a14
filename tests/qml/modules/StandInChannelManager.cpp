/*
 * Fills two small item models with fixed names and ids, one for channels and one for events, and
 * answers name lookups from them. Both use the same two roles, so one search serves either list.
 */
#include "StandInChannelManager.h"

namespace {
constexpr int NameRole = Qt::UserRole + 1;
constexpr int IdRole = Qt::UserRole + 2;

void fill(QStandardItemModel& model, const QList<std::pair<QString, uint>>& rows)
{
    model.setItemRoleNames({{NameRole, "name"}, {IdRole, "channelId"}});
    for (const auto& [name, id] : rows) {
        auto* item = new QStandardItem;
        item->setData(name, NameRole);
        item->setData(id, IdRole);
        model.appendRow(item);
    }
}
} // namespace

StandInChannelManager::StandInChannelManager(QObject* parent) : ChannelManagerCommon(parent)
{
    fill(m_channels, {{"Engine Speed", 16777316u}, {"GPS Latitude", 16779828u}, {"Gear", 16777328u}});
    fill(m_events, {{"None", 553648130u}, {"Lap Started", 553648131u}});
}

QString StandInChannelManager::name(KorvanId::Raw id)
{
    for (QStandardItemModel* model : {&m_channels, &m_events}) {
        // Channels are searched before events, and the search stops at one hit.
        const QModelIndexList found = model->match(model->index(0, 0), IdRole, id, 1, Qt::MatchExactly);
        if (!found.isEmpty())
            return found.first().data(NameRole).toString();
    }
    // An id in neither list gives a null string.
    return {};
}
