/*
 * Accepts or rejects source rows by three tests in turn: a filled ignore-empty role, an id not
 * among the removed ones, and consecutive words matching the pattern. The setters here invalidate
 * the filter before they signal, so a listener already sees the new rows. Role names are resolved
 * against the source model whenever a row is tested.
 */
#include "StandInBossModelFilter.h"

void StandInBossModelFilter::setPattern(const QString& pattern)
{
    if (m_pattern == pattern)
        return;
    m_pattern = pattern;
    invalidateFilter();
    emit patternChanged();
}

void StandInBossModelFilter::setFilterTextRoleName(const QString& role)
{
    m_textRole = role;
    invalidateFilter();
    emit filterTextRoleNameChanged();
}

void StandInBossModelFilter::setIgnoreEmptyRoleName(const QString& role)
{
    m_ignoreEmptyRole = role;
    invalidateFilter();
    emit ignoreEmptyRoleNameChanged();
}

int StandInBossModelFilter::roleNameToRole(const QString& name) const
{
    const auto* model = sourceModel();
    if (!model)
        return -1;
    const auto names = model->roleNames();
    for (auto it = names.cbegin(); it != names.cend(); ++it)
        if (QString::fromUtf8(it.value()) == name)
            return it.key();
    // Callers get -1 for an unknown name as well as for a missing source.
    return -1;
}

int StandInBossModelFilter::filteredRowToSourceRow(int row) const
{
    const QModelIndex source = mapToSource(index(row, 0));
    return source.isValid() ? source.row() : -1;
}

int StandInBossModelFilter::sourceRowToFilteredRow(int row) const
{
    // With no source the row passes through unchanged, while a row that is filtered out gives -1.
    if (!sourceModel())
        return row;
    const QModelIndex proxy = mapFromSource(sourceModel()->index(row, 0));
    return proxy.isValid() ? proxy.row() : -1;
}

int StandInBossModelFilter::indexOfValue(const QVariant& value, int role) const
{
    // Searches the source, so the result is a source row even if the filter hides it. A negative
    // role, as roleNameToRole returns for an unknown name, finds nothing.
    const auto* model = sourceModel();
    if (!model || role < 0)
        return -1;
    for (int row = 0; row < model->rowCount(); ++row)
        if (model->data(model->index(row, 0), role) == value)
            return row;
    return -1;
}

bool StandInBossModelFilter::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const
{
    const auto* model = sourceModel();
    const QModelIndex index = model->index(sourceRow, 0, sourceParent);
    if (!m_ignoreEmptyRole.isEmpty()) {
        const QVariant value = model->data(index, roleNameToRole(m_ignoreEmptyRole));
        if (!value.isValid() || value.toString().isEmpty())
            return false;
    }
    if (!m_idRole.isEmpty() && m_removedIds.contains(model->data(index, roleNameToRole(m_idRole))))
        return false;
    const QStringList wanted = m_pattern.split(u' ', Qt::SkipEmptyParts);
    if (wanted.isEmpty())
        return true;
    const QStringList words = model->data(index, roleNameToRole(m_textRole)).toString().split(u' ', Qt::SkipEmptyParts);
    // Slides the pattern over the text: "oil pr" accepts "Engine Oil Pressure" at start 1, while
    // "pr oil" fails at each start. A pattern longer than the text never enters the loop.
    for (qsizetype start = 0; start + wanted.size() <= words.size(); ++start) {
        bool all = true;
        for (qsizetype i = 0; i < wanted.size() && all; ++i)
            all = words[start + i].startsWith(wanted[i], Qt::CaseInsensitive);
        if (all)
            return true;
    }
    return false;
}
