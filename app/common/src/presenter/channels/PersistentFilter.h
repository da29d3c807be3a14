#pragma once

#include <QSortFilterProxyModel>

// \brief The rows of a channel list flagged persistent.
class PersistentFilter : public QSortFilterProxyModel
{
    Q_OBJECT

public:
    explicit PersistentFilter(QObject* parent = nullptr);

protected:
    [[nodiscard]] bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;
};
