#pragma once

#include <QSortFilterProxyModel>
#include <QVariantList>

// The filter proxy the combo boxes use, filtering at once instead of after a
// delay: rows whose text has consecutive words starting with the pattern's
// words, whose id is not removed and whose ignore-empty role is not empty.
class StandInBossModelFilter : public QSortFilterProxyModel
{
    Q_OBJECT
    Q_PROPERTY(QString pattern MEMBER m_pattern WRITE setPattern NOTIFY patternChanged)
    Q_PROPERTY(QString filterTextRoleName MEMBER m_textRole WRITE setFilterTextRoleName NOTIFY filterTextRoleNameChanged)
    Q_PROPERTY(QString idRoleName MEMBER m_idRole NOTIFY idRoleNameChanged)
    Q_PROPERTY(QVariantList removedIds MEMBER m_removedIds NOTIFY removedIdsChanged)
    Q_PROPERTY(QString ignoreEmptyRoleName MEMBER m_ignoreEmptyRole WRITE setIgnoreEmptyRoleName NOTIFY ignoreEmptyRoleNameChanged)
    Q_PROPERTY(int filterDelayMs MEMBER m_filterDelayMs NOTIFY filterDelayMsChanged)

public:
    using QSortFilterProxyModel::QSortFilterProxyModel;

    void setPattern(const QString& pattern);
    void setFilterTextRoleName(const QString& role);
    void setIgnoreEmptyRoleName(const QString& role);

    Q_INVOKABLE int roleNameToRole(const QString& name) const;
    Q_INVOKABLE int filteredRowToSourceRow(int row) const;
    Q_INVOKABLE int sourceRowToFilteredRow(int row) const;
    Q_INVOKABLE int indexOfValue(const QVariant& value, int role) const;

signals:
    void patternChanged();
    void filterTextRoleNameChanged();
    void idRoleNameChanged();
    void removedIdsChanged();
    void ignoreEmptyRoleNameChanged();
    void filterDelayMsChanged();

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

private:
    QString m_pattern;
    QString m_textRole;
    QString m_idRole;
    QVariantList m_removedIds;
    QString m_ignoreEmptyRole;
    int m_filterDelayMs = 400;
};
