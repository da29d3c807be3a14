/*
 * Presents the column or row headers of the cached table as one row of cells. The base class keeps
 * the cache and the channel ids current; the selected axis decides which header list, count and
 * channel id are used here. An axis other than AxisX or AxisY gives no columns, invalid data and
 * channel id 0.
 */
#include "ConfigTableAxisModel.h"

#include "messages.pb.h"

ConfigTableAxisModel::ConfigTableAxisModel(QObject* parent) : ConfigTableModel(parent)
{
    connect(this, &ConfigTableModel::columnChannelIdChanged, this, &ConfigTableAxisModel::followAxis);
    connect(this, &ConfigTableModel::rowChannelIdChanged, this, &ConfigTableAxisModel::followAxis);
}

void ConfigTableAxisModel::followAxis()
{
    set_axisChannelId(m_axis == AxisX ? columnChannelId() : m_axis == AxisY ? rowChannelId() : 0);
}

bool ConfigTableAxisModel::set_axis(int axis)
{
    if (axis == m_axis)
        return false;
    beginResetModel();
    m_axis = axis;
    endResetModel();
    // The base signals report changed channel ids, not a changed axis, so the id is picked again
    // here.
    followAxis();
    emit axisChanged(m_axis);
    return true;
}

int ConfigTableAxisModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 1;
}

int ConfigTableAxisModel::columnCount(const QModelIndex& parent) const
{
    if (parent.isValid())
        return 0;
    return m_axis == AxisX ? tableColumnCount() : m_axis == AxisY ? tableRowCount() : 0;
}

QVariant ConfigTableAxisModel::axisValue(int index) const
{
    if (m_axis != AxisX && m_axis != AxisY)
        return {};
    const auto& headers = m_axis == AxisX ? cachedTable().columnheaders() : cachedTable().rowheaders();
    // The column count comes from the table's count field, so a column can exist without a header
    // value.
    if (index < 0 || index >= headers.size())
        return {};
    return headers.Get(index);
}

QVariant ConfigTableAxisModel::headerValue(int index)
{
    const QVariant value = axisValue(index);
    return value.isValid() ? value : QVariant(0);
}

QVariant ConfigTableAxisModel::data(const QModelIndex& index, int role) const
{
    // Roles such as alignment, size or colour have types of their own.
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return {};
    if (!index.isValid() || index.model() != this || index.row() != 0)
        return {};
    return axisValue(index.column());
}

QVariant ConfigTableAxisModel::headerData(int section, Qt::Orientation, int) const
{
    // Numbered from one for both orientations and every role: section 0 reads 1.
    return section + 1;
}
