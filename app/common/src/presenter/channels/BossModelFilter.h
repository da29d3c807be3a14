#pragma once

#include <QList>
#include <QQmlParserStatus>
#include <QSortFilterProxyModel>
#include <QString>
#include <QTimer>

#include "core/PropertyMacros.h"

// \brief Type-to-search proxy: keeps rows whose text words begin with the
// typed words, hides removed ids and empty values, and sorts rows that begin
// with the whole pattern first. Filtering waits for a pause in typing
// (`filterDelayMs`); sorting follows every change at once.
class BossModelFilter : public QSortFilterProxyModel, public QQmlParserStatus
{
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    KV_PROPERTY(QString, idRoleName, {})
    KV_PROPERTY(QString, filterTextRoleName, {})
    KV_PROPERTY(QString, ignoreEmptyRoleName, {})
    KV_PROPERTY(QList<int>, removedIds, {})
    KV_PROPERTY(QString, pattern, {})
    KV_PROPERTY(int, filterDelayMs, 400)

public:
    explicit BossModelFilter(QObject* parent = nullptr);

    void classBegin() override {}
    void componentComplete() override;

public slots:
    int roleNameToRole(QByteArray roleName);
    int filteredRowToSourceRow(int rowIndex);
    int sourceRowToFilteredRow(int rowIndex);
    int indexOfValue(QVariant value, int role);

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;

private:
    void resolveTextAndIdRoles(const QHash<int, QByteArray>& roles);
    void onPatternChanged();

    QTimer m_debounce;
    int m_idRole = -1;
    int m_filterTextRole = 0;
    int m_ignoreEmptyRole = -1;
};
