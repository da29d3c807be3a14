/*
 * Lets a row through when AccessPresenter grants the level found in column 0 under the filter
 * role. The constructor sets that role and ties levelChanged to invalidate(), so rows are tested
 * again with the new rights.
 */
#include "AccessLevelFilter.h"

#include "presenter/shell/AccessPresenter.h"
#include "core/InternalCheck.h"

AccessLevelFilter::AccessLevelFilter(AccessPresenter* access, QObject* parent)
    : QSortFilterProxyModel(parent)
    , m_access(access)
{
    KV_CHECK(m_access);
    setFilterRole(AccessLevelRole);
    connect(m_access, &AccessPresenter::levelChanged, this, &AccessLevelFilter::invalidate);
}

bool AccessLevelFilter::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const
{
    const QAbstractItemModel* source = sourceModel();
    if (!source)
        return false;
    // A row without a level value reads as 0 and is checked as that level.
    const int level = source->index(sourceRow, 0, sourceParent).data(filterRole()).toInt();
    return m_access->hasAccess(static_cast<AccessLevel::Level>(level));
}
