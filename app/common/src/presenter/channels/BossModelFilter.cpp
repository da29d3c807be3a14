/*
 * Searches a source model by typed words. The constructor connects the property signals: role
 * names are resolved to role numbers, and a new pattern re-sorts at once while the debounce timer
 * delays the filter pass. filterAcceptsRow() and lessThan() then read the pattern and the cached
 * role numbers. With an empty pattern every row is accepted, in source order. The slots translate
 * between source and proxy rows, with -1 for no match.
 */
#include "BossModelFilter.h"

namespace {

// Returns the fallback when no role has the name. Callers pass -1 where a missing role switches a
// check off, and 0, which is Qt::DisplayRole, for the text to search.
int resolveRole(const QHash<int, QByteArray>& roles, const QString& name, int fallback)
{
    const QByteArray wanted = name.toLatin1();
    for (auto it = roles.cbegin(); it != roles.cend(); ++it) {
        if (it.value() == wanted)
            return it.key();
    }
    return fallback;
}

bool startsWithInsensitive(const QString& text, const QString& prefix)
{
    return text.startsWith(prefix, Qt::CaseInsensitive);
}

} // namespace

BossModelFilter::BossModelFilter(QObject* parent) : QSortFilterProxyModel(parent)
{
    m_debounce.setSingleShot(true);
    m_debounce.setInterval(m_filterDelayMs);
    connect(&m_debounce, &QTimer::timeout, this, &BossModelFilter::invalidate);

    connect(this, &BossModelFilter::patternChanged, this, &BossModelFilter::onPatternChanged);
    connect(this, &BossModelFilter::filterDelayMsChanged, this, [this](int ms) { m_debounce.setInterval(ms); });
    connect(this, &BossModelFilter::removedIdsChanged, this, [this] { invalidateFilter(); });
    connect(this, &BossModelFilter::idRoleNameChanged, this, [this](const QString& name) {
        m_idRole = resolveRole(roleNames(), name, -1);
        invalidateFilter();
    });
    connect(this, &BossModelFilter::filterTextRoleNameChanged, this, [this](const QString& name) {
        m_filterTextRole = resolveRole(roleNames(), name, 0);
        invalidateFilter();
    });
    connect(this, &BossModelFilter::ignoreEmptyRoleNameChanged, this, [this](const QString& name) {
        m_ignoreEmptyRole = resolveRole(roleNames(), name, -1);
        invalidateFilter();
    });
    // Role numbers belong to a particular model, so the cached ones are looked up again when the
    // source is replaced.
    connect(this, &QAbstractProxyModel::sourceModelChanged, this, [this] {
        resolveTextAndIdRoles(roleNames());
        invalidateFilter();
    });
}

// QML may assign the role names before the source model, so they are resolved once more when the
// initial properties are set.
void BossModelFilter::componentComplete()
{
    if (!sourceModel())
        return;
    resolveTextAndIdRoles(sourceModel()->roleNames());
    invalidateFilter();
}

void BossModelFilter::resolveTextAndIdRoles(const QHash<int, QByteArray>& roles)
{
    m_filterTextRole = resolveRole(roles, m_filterTextRoleName, 0);
    m_idRole = resolveRole(roles, m_idRoleName, -1);
}

void BossModelFilter::onPatternChanged()
{
    // Restarts a running countdown. With a delay of 400 ms, two keystrokes 100 ms apart cause one
    // filter pass, 400 ms after the second.
    m_debounce.start();
    if (m_pattern.isEmpty()) {
        // Column -1 turns sorting off and brings back the source order.
        sort(-1);
        return;
    }
    m_filterTextRole = resolveRole(roleNames(), m_filterTextRoleName, 0);
    // sort() returns early when column and order are unchanged, and the order
    // depends on the pattern, so leave column 0 first to make it sort again.
    if (sortColumn() == 0)
        sort(-1);
    sort(0, Qt::AscendingOrder);
}

int BossModelFilter::roleNameToRole(QByteArray roleName)
{
    if (!sourceModel())
        return -1;
    return resolveRole(sourceModel()->roleNames(), QString::fromLatin1(roleName), -1);
}

int BossModelFilter::filteredRowToSourceRow(int rowIndex)
{
    if (!sourceModel() || rowIndex < 0 || rowIndex >= rowCount())
        return -1;
    return mapToSource(index(rowIndex, 0)).row();
}

// Without a source the row number is returned unchanged. A row that is out of range or filtered
// out gives -1.
int BossModelFilter::sourceRowToFilteredRow(int rowIndex)
{
    QAbstractItemModel* source = sourceModel();
    if (!source)
        return rowIndex;
    if (rowIndex < 0 || rowIndex >= source->rowCount())
        return -1;
    const QModelIndex proxy = mapFromSource(source->index(rowIndex, 0));
    return proxy.isValid() ? proxy.row() : -1;
}

// Searches the source, including filtered-out rows, and returns a source row;
// sourceRowToFilteredRow() converts it for use with the proxy.
int BossModelFilter::indexOfValue(QVariant value, int role)
{
    QAbstractItemModel* source = sourceModel();
    if (!source)
        return -1;
    const int rows = source->rowCount();
    for (int row = 0; row < rows; ++row) {
        if (source->index(row, 0).data(role) == value)
            return row;
    }
    return -1;
}

bool BossModelFilter::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const
{
    // This comes before the other checks, so removed ids and empty values are hidden only while a
    // pattern is set.
    if (m_pattern.isEmpty())
        return true;
    const QModelIndex index = sourceModel()->index(sourceRow, 0, sourceParent);
    if (m_idRole != -1 && m_removedIds.contains(index.data(m_idRole).toInt()))
        return false;
    if (m_ignoreEmptyRole != -1 && index.data(m_ignoreEmptyRole).toString().isEmpty())
        return false;
    const QString text = index.data(m_filterTextRole).toString();
    if (text.isEmpty())
        return false;

    const QStringList patternWords = m_pattern.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    const QStringList textWords = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (patternWords.size() > textWords.size())
        return false;
    // A pattern of spaces alone has no words and keeps each row whose text has at least one.
    if (patternWords.isEmpty())
        return !textWords.isEmpty();
    // The pattern words must match consecutive text words, beginning at any position. For "oil te"
    // and "Engine Oil Temp", start 0 fails on "Engine", and start 1 matches "Oil" and "Temp".
    for (qsizetype start = 0; start + patternWords.size() <= textWords.size(); ++start) {
        bool all = true;
        for (qsizetype j = 0; j < patternWords.size() && all; ++j)
            all = startsWithInsensitive(textWords.at(start + j), patternWords.at(j));
        if (all)
            return true;
    }
    return false;
}

// Compares the whole pattern with the start of the text, not word by word. For "oil" the order is
// "Oil", "Oil Temp", "Engine Oil": matching beginnings first, the shorter of them ahead, the rest
// by source row.
bool BossModelFilter::lessThan(const QModelIndex& left, const QModelIndex& right) const
{
    if (m_pattern.isEmpty())
        return left.row() < right.row();
    const QString leftText = left.data(m_filterTextRole).toString();
    const QString rightText = right.data(m_filterTextRole).toString();
    const bool leftBegins = startsWithInsensitive(leftText, m_pattern);
    const bool rightBegins = startsWithInsensitive(rightText, m_pattern);
    if (leftBegins && rightBegins)
        return leftText.size() < rightText.size();
    if (leftBegins != rightBegins)
        return leftBegins;
    return left.row() < right.row();
}
