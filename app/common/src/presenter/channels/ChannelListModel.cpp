/*
 * Serves a list of channel definitions it does not own to views, one row per record and one role
 * per field. Values are read straight from that list on each request, so nothing is cached here.
 * The owner swaps the list through setChannels() and reports an edited record through
 * notifyRowChanged().
 */
#include "presenter/channels/ChannelListModel.h"

#include "presenter/channels/ChannelRoles.h"

ChannelListModel::ChannelListModel(QObject* parent) : QAbstractListModel(parent)
{}

void ChannelListModel::setChannels(const QList<ChannelDefinition>* channels)
{
    // The pointer changes inside the reset, so views drop their old indexes before they read the
    // new list. Null is allowed and gives an empty model.
    beginResetModel();
    m_channels = channels;
    endResetModel();
}

void ChannelListModel::notifyRowChanged(int row)
{
    const QModelIndex changed = index(row);
    emit dataChanged(changed, changed);
}

int ChannelListModel::rowCount(const QModelIndex& parent) const
{
    return (parent.isValid() || !m_channels) ? 0 : int(m_channels->size());
}

QVariant ChannelListModel::data(const QModelIndex& index, int role) const
{
    // Only the upper bound needs a check, because a valid index has no negative row.
    if (!m_channels || !index.isValid() || index.row() >= m_channels->size())
        return {};
    const ChannelDefinition& c = m_channels->at(index.row());
    using namespace ChannelRoles;
    switch (role) {
    case ChannelId: return c.id.raw();
    case BaseId: return uint(c.id.baseId());
    case InstanceId: return c.id.index();
    case Name: return c.name;
    case Abbreviation: return c.abbreviation;
    case BaseUnits: return c.baseUnits;
    case BaseUnitsId: return c.baseUnitsId;
    case Units: return c.units;
    case UnitsId: return c.unitsId;
    case Quantity: return c.quantity;
    case Version: return 0;
    case IsEvent: return c.isEvent;
    case IsString: return c.isString;
    case Category: return c.category;
    case Color: return c.color;
    case DecPlaces: return c.decPlaces;
    case DisplayMin: return c.displayMin;
    case DisplayMax: return c.displayMax;
    case WarningMin: return c.warningMin;
    case WarningMax: return c.warningMax;
    case Interpolate: return c.interpolate;
    case VariableName: return c.variableName;
    case AccessLevel: return c.accessLevel;
    case IsUser: return false;
    // Shared roles without a case here, such as TypeName or EnumerationText, give an invalid
    // QVariant.
    default: return {};
    }
}

QHash<int, QByteArray> ChannelListModel::roleNames() const
{
    return channelRoleNames();
}
