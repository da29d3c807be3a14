/*
 * Keeps the rows whose IsPersistent role converts to true; a row without that value is dropped,
 * and without a source the answer is false.
 */
#include "presenter/channels/PersistentFilter.h"

#include "presenter/channels/ChannelRoles.h"

PersistentFilter::PersistentFilter(QObject* parent) : QSortFilterProxyModel(parent)
{}

bool PersistentFilter::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const
{
    const QAbstractItemModel* source = sourceModel();
    if (!source)
        return false;
    return source->index(sourceRow, 0, sourceParent).data(ChannelRoles::IsPersistent).toBool();
}
