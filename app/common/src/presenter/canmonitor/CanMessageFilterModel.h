#pragma once

#include <QMetaObject>
#include <QSortFilterProxyModel>
#include <QString>

/// \brief Narrows the CAN message table to one device (exact name) and to
/// identifiers whose upper-case hexadecimal form contains idFilter (any
/// case) or whose decimal form contains it.
class CanMessageFilterModel : public QSortFilterProxyModel
{
    Q_OBJECT
    Q_PROPERTY(QString deviceFilter READ deviceFilter WRITE setDeviceFilter NOTIFY deviceFilterChanged)
    Q_PROPERTY(QString idFilter READ idFilter WRITE setIdFilter NOTIFY idFilterChanged)
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    explicit CanMessageFilterModel(QObject* parent = nullptr);

    [[nodiscard]] QString deviceFilter() const { return m_deviceFilter; }
    void setDeviceFilter(const QString& filter);
    [[nodiscard]] QString idFilter() const { return m_idFilter; }
    void setIdFilter(const QString& filter);
    [[nodiscard]] int count() const { return rowCount(); }

    void setSourceModel(QAbstractItemModel* model) override;

signals:
    void deviceFilterChanged();
    void idFilterChanged();
    void countChanged();

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

private:
    QString m_deviceFilter;
    QString m_idFilter;
    QList<QMetaObject::Connection> m_sourceConnections;
};
