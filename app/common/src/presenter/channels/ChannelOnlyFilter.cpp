/*
 * Keeps the rows whose IsEvent role is not true; a row without a value for that role converts to
 * false and stays.
 */
#include "presenter/channels/ChannelOnlyFilter.h"

#include "presenter/channels/ChannelRoles.h"

ChannelOnlyFilter::ChannelOnlyFilter(QObject* parent) : QSortFilterProxyModel(parent)
{}

bool ChannelOnlyFilter::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const
{
    const QAbstractItemModel* source = sourceModel();
    if (!source)
        return true;
    return !source->index(sourceRow, 0, sourceParent).data(ChannelRoles::IsEvent).toBool();
}
