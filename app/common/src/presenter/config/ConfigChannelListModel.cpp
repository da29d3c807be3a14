/*
 * Presents configuration elements under the channel role numbers by translating between two
 * numberings. The roleTableRebuilt() hook takes the base class's role names and derives a map for
 * each direction: data() goes from channel role to base role, announcedRoles() the other way.
 * Roles that no field serves are computed from the element's id or are constant.
 */
#include "ConfigChannelListModel.h"

#include "core/KorvanId.h"
#include "presenter/channels/ChannelRoles.h"

namespace {

using namespace ChannelRoles;

struct FieldRole
{
    int role;
    const char* field;
};

// The channel roles that element fields serve, in the order they are looked up.
constexpr FieldRole kFieldRoles[] = {
    {ChannelId, "id"},
    {Name, "name"},
    {Abbreviation, "abbreviation"},
    {Units, "units"},
    {Quantity, "quantity"},
    {Category, "category"},
    {Color, "color"},
    {DisplayMin, "displayMin"},
    {DisplayMax, "displayMax"},
    {WarningMin, "warningMin"},
    {WarningMax, "warningMax"},
    {Interpolate, "interpolate"},
    {DecPlaces, "decPlaces"},
    {EnumerationText, "enumerationText"},
    {VariableName, "variableName"},
    {TypeId, "type"},
};

} // namespace

ConfigChannelListModel::ConfigChannelListModel(QObject* parent) : ConfigListModel(parent)
{}

QHash<int, QByteArray> ConfigChannelListModel::roleNames() const
{
    return channelRoleNames();
}

void ConfigChannelListModel::roleTableRebuilt()
{
    // The base version is called by name: the override returns the channel names, in which the
    // element's fields cannot be looked up.
    m_baseRoleNames = ConfigListModel::roleNames();
    buildChannelRoleMaps();
}

void ConfigChannelListModel::buildChannelRoleMaps()
{
    m_channelToBase.clear();
    // A field the base table lacks maps to base role 0, the fallback given to key(). Its channel
    // role stays in the map, so data() still sends it to the base class.
    for (const FieldRole& entry : kFieldRoles)
        m_channelToBase.insert(entry.role, m_baseRoleNames.key(entry.field, 0));
    // Ascending channel roles: where several share a base role, the highest wins.
    m_baseToChannel.clear();
    // For example, if only quantity (267) and category (272) have no field, both map to 0, and 0
    // maps back to 272.
    for (auto it = m_channelToBase.cbegin(); it != m_channelToBase.cend(); ++it)
        m_baseToChannel.insert(it.value(), it.key());
}

QVariant ConfigChannelListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.model() != this || index.row() >= rowCount())
        return {};
    if (const auto it = m_channelToBase.constFind(role); it != m_channelToBase.cend())
        return ConfigListModel::data(index, it.value());
    // A lambda, so the id is fetched from the element only for the roles that are derived from it.
    const auto id = [&] { return KorvanId(ConfigListModel::data(index, m_channelToBase.value(ChannelId)).toUInt()); };
    switch (role) {
    case BaseId: return uint(id().baseId());
    case InstanceId: return id().index();
    case TypeName: return QString();
    case Version: return id().version();
    case IsEvent: return id().event();
    case IsString: return id().string();
    case IsPersistent: return false;
    case IsUser: return id().user();
    default: return {};
    }
}

QList<int> ConfigChannelListModel::announcedRoles(const QList<int>& roles) const
{
    QList<int> mapped;
    mapped.reserve(roles.size());
    // A base role without a channel counterpart keeps its number. An empty list stays empty, which
    // dataChanged takes to mean every role.
    for (int role : roles)
        mapped.append(m_baseToChannel.value(role, role));
    return mapped;
}
