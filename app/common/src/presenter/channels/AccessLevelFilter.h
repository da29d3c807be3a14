#pragma once

#include <QSortFilterProxyModel>

class AccessPresenter;

// \brief Hides the rows whose access level (role 260, as in the live value
// list) is above the user's; re-filters when the user's level changes.
class AccessLevelFilter : public QSortFilterProxyModel
{
    Q_OBJECT

public:
    static constexpr int AccessLevelRole = Qt::UserRole + 4;

    explicit AccessLevelFilter(AccessPresenter* access, QObject* parent = nullptr);

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

private:
    AccessPresenter* m_access;
};
