#pragma once

#include <QSortFilterProxyModel>

// \brief The channels of a channel list, without its events.
class ChannelOnlyFilter : public QSortFilterProxyModel
{
    Q_OBJECT

public:
    explicit ChannelOnlyFilter(QObject* parent = nullptr);

protected:
    [[nodiscard]] bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;
};
