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

StandInChannelManager::StandInChannelManager(QObject* parent)
    : QObject(parent)
{
    fill(m_channels, {{"Engine Speed", 16777316u}, {"GPS Latitude", 16779828u}, {"Gear", 16777328u}});
    fill(m_events, {{"None", 553648130u}, {"Lap Started", 553648131u}});
}
