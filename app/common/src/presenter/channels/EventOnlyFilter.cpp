/*
 * Keeps the rows whose IsEvent role converts to true, so over one source each row passes either
 * this filter or ChannelOnlyFilter, not both.
 */
#include "presenter/channels/EventOnlyFilter.h"

#include "presenter/channels/ChannelRoles.h"

EventOnlyFilter::EventOnlyFilter(QObject* parent) : QSortFilterProxyModel(parent)
{}

bool EventOnlyFilter::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const
{
    const QAbstractItemModel* source = sourceModel();
    if (!source)
        return true;
    return source->index(sourceRow, 0, sourceParent).data(ChannelRoles::IsEvent).toBool();
}
