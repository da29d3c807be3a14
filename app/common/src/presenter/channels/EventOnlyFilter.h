#pragma once

#include <QSortFilterProxyModel>

// \brief The events of a channel list.
class EventOnlyFilter : public QSortFilterProxyModel
{
    Q_OBJECT

public:
    explicit EventOnlyFilter(QObject* parent = nullptr);

protected:
    [[nodiscard]] bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;
};
