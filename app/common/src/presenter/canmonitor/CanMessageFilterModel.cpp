/*
 * Filters the rows of the CAN message table by device and identifier, reading both through the
 * source model's ValueRole. A filter setter stores the new text, re-runs filterAcceptsRow()
 * through invalidateFilter() and then reports the count. Source changes reach countChanged through
 * connections that are replaced with each source model.
 */
#include "CanMessageFilterModel.h"

#include "CanMessageListModel.h"

CanMessageFilterModel::CanMessageFilterModel(QObject* parent) : QSortFilterProxyModel(parent)
{}

void CanMessageFilterModel::setDeviceFilter(const QString& filter)
{
    if (m_deviceFilter == filter)
        return;
    m_deviceFilter = filter;
    invalidateFilter();
    emit deviceFilterChanged();
    emit countChanged();
}

void CanMessageFilterModel::setIdFilter(const QString& filter)
{
    if (m_idFilter == filter)
        return;
    m_idFilter = filter;
    invalidateFilter();
    emit idFilterChanged();
    emit countChanged();
}

void CanMessageFilterModel::setSourceModel(QAbstractItemModel* model)
{
    // Without this, a source model that was replaced but still lives would keep triggering
    // countChanged.
    for (const QMetaObject::Connection& connection : std::as_const(m_sourceConnections))
        disconnect(connection);
    m_sourceConnections.clear();
    QSortFilterProxyModel::setSourceModel(model);
    if (!model)
        return;
    // Connected after the base class has attached its own handlers, so the proxy rows are already
    // updated when countChanged makes a reader call rowCount().
    m_sourceConnections = {
        connect(model, &QAbstractItemModel::rowsInserted, this, &CanMessageFilterModel::countChanged),
        connect(model, &QAbstractItemModel::rowsRemoved, this, &CanMessageFilterModel::countChanged),
        connect(model, &QAbstractItemModel::modelReset, this, &CanMessageFilterModel::countChanged),
    };
}

bool CanMessageFilterModel::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const
{
    const QAbstractItemModel* source = sourceModel();
    if (!source)
        return true;
    if (!m_deviceFilter.isEmpty()) {
        const QString device = source->index(sourceRow, CanMessageListModel::DeviceColumn, sourceParent)
                                   .data(CanMessageListModel::ValueRole)
                                   .toString();
        if (device != m_deviceFilter)
            return false;
    }
    if (m_idFilter.isEmpty())
        return true;
    const int id = source->index(sourceRow, CanMessageListModel::IdColumn, sourceParent)
                       .data(CanMessageListModel::ValueRole)
                       .toInt();
    // Identifier 291 is 123 in hexadecimal, so both "12" and "91" find it, the latter through the
    // decimal form.
    return QString::number(id, 16).toUpper().contains(m_idFilter, Qt::CaseInsensitive)
        || QString::number(id).contains(m_idFilter);
}
