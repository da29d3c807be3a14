/*
 * Keeps the newest CAN frame per device and identifier in a sorted list and serves it as a table.
 * addMessage() finds a frame's place by binary search, then either overwrites the row and marks
 * its changed bytes or inserts a new one. m_deviceRowCounts is updated along with m_rows: it
 * enforces the row limit and supplies the device list, so both must change together.
 */
#include "CanMessageListModel.h"

#include <algorithm>

namespace {

// Device names in UTF-16 code unit order, then identifiers ascending.
template <typename Row>
bool before(const Row& row, const QString& device, int address)
{
    const int order = QString::compare(row.device, device, Qt::CaseSensitive);
    return order < 0 || (order == 0 && row.address < address);
}

} // namespace

CanMessageListModel::CanMessageListModel(QObject* parent) : QAbstractTableModel(parent)
{}

void CanMessageListModel::setPaused(bool paused)
{
    if (m_paused == paused)
        return;
    m_paused = paused;
    emit pausedChanged();
}

int CanMessageListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int CanMessageListModel::columnCount(const QModelIndex&) const
{
    return ColumnCount;
}

QVariant CanMessageListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size() || index.column() >= ColumnCount)
        return {};
    const Row& row = m_rows.at(index.row());
    const int column = index.column();
    if (role == IsNumberRole)
        return column != DeviceColumn;
    if (role != ValueRole && role != ChangedRole)
        return {};
    if (column == DeviceColumn || column == IdColumn) {
        if (role == ChangedRole)
            return false;
        return column == DeviceColumn ? QVariant(row.device) : QVariant(row.address);
    }
    // Column 2 is byte 0 and column 9 is byte 7. A frame of three bytes gives empty values from
    // column 5 on.
    const int byte = column - FirstByteColumn;
    if (byte >= row.bytes.size())
        return {};
    return role == ValueRole ? QVariant(row.bytes.at(byte).value) : QVariant(row.bytes.at(byte).changed);
}

QHash<int, QByteArray> CanMessageListModel::roleNames() const
{
    return {{ValueRole, "value"}, {ChangedRole, "changed"}, {IsNumberRole, "isNumber"}};
}

void CanMessageListModel::addMessage(QString device, int address, QList<uint> data)
{
    if (m_paused)
        return;
    QList<Byte> bytes;
    bytes.reserve(data.size());
    for (const uint value : data)
        bytes.append({value, false});

    // The search key is the captured device and address; the 0 only fills the value parameter. The
    // search relies on m_rows staying in the order of before().
    const auto at = std::lower_bound(m_rows.begin(), m_rows.end(), 0,
                                     [&](const Row& row, int) { return before(row, device, address); });
    const int row = int(at - m_rows.begin());
    if (at != m_rows.end() && at->device == device && at->address == address) {
        const QList<Byte>& previous = at->bytes;
        // Bytes are compared only between frames of equal length; after a length change all stay
        // unmarked. For example, 01 02 followed by 01 03 marks just the second byte.
        if (!bytes.isEmpty() && previous.size() == bytes.size()) {
            for (qsizetype i = 0; i < bytes.size(); ++i)
                bytes[i].changed = bytes.at(i).value != previous.at(i).value;
        }
        at->bytes = std::move(bytes);
        static const QList<int> roles{ValueRole, ChangedRole};
        // Covers all byte columns, because a shorter frame also empties cells that had a value.
        emit dataChanged(index(row, FirstByteColumn), index(row, ColumnCount - 1), roles);
        return;
    }

    // The lookup creates a zero entry for a new device. That entry always passes the limit check
    // and is counted up below, so no device is left listed without rows.
    int& deviceRows = m_deviceRowCounts[device];
    if (deviceRows >= MaxRowsPerDevice)
        return;
    const bool newDevice = deviceRows == 0;
    beginInsertRows({}, row, row);
    m_rows.insert(row, Row{device, address, std::move(bytes)});
    ++deviceRows;
    endInsertRows();
    emit countChanged();
    if (newDevice)
        emit devicesChanged();
}

void CanMessageListModel::clearMessages()
{
    if (m_rows.isEmpty())
        return;
    beginRemoveRows({}, 0, int(m_rows.size()) - 1);
    m_rows.clear();
    m_deviceRowCounts.clear();
    endRemoveRows();
    emit countChanged();
    emit devicesChanged();
}
