#pragma once

#include <QAbstractTableModel>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

namespace canmonitor {

// One data byte as received, and whether it differs from the frame before.
struct Byte
{
    uint value = 0;
    bool changed = false;
};

// One table row: the newest frame of a device and identifier.
struct Row
{
    QString device;
    int address = 0;
    QList<Byte> bytes;
};

} // namespace canmonitor

// Rows move by memory copy when one is inserted before them.
Q_DECLARE_TYPEINFO(canmonitor::Byte, Q_PRIMITIVE_TYPE);
Q_DECLARE_TYPEINFO(canmonitor::Row, Q_RELOCATABLE_TYPE);

// \brief Live table of received CAN frames: one row per device and
// identifier with the newest data bytes, each marked when it differs from
// the frame before. Rows are ordered by device name, then identifier; at
// most 512 rows per device; while paused, frames are ignored.
//
// Columns: 0 device, 1 identifier, 2 to 9 the data bytes D0 to D7.
class CanMessageListModel : public QAbstractTableModel
{
    Q_OBJECT
    Q_PROPERTY(bool paused READ paused WRITE setPaused NOTIFY pausedChanged)
    Q_PROPERTY(int count READ count NOTIFY countChanged)
    Q_PROPERTY(QStringList devices READ devices NOTIFY devicesChanged)

public:
    enum Role {
        ValueRole = Qt::UserRole,
        ChangedRole,
        IsNumberRole,
    };
    Q_ENUM(Role)

    static constexpr int MaxRowsPerDevice = 512;
    static constexpr int DeviceColumn = 0;
    static constexpr int IdColumn = 1;
    static constexpr int FirstByteColumn = 2;
    static constexpr int ColumnCount = 10;

    explicit CanMessageListModel(QObject* parent = nullptr);

    [[nodiscard]] bool paused() const { return m_paused; }
    void setPaused(bool paused);
    [[nodiscard]] int count() const { return int(m_rows.size()); }
    [[nodiscard]] QStringList devices() const { return m_deviceRowCounts.keys(); }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void pausedChanged();
    void countChanged();
    void devicesChanged();

public slots:
    void addMessage(QString device, int address, QList<uint> data);
    void clearMessages();

private:
    using Byte = canmonitor::Byte;
    using Row = canmonitor::Row;

    bool m_paused = false;
    QList<Row> m_rows; // in key order
    QMap<QString, int> m_deviceRowCounts;
};
