/*
 * Shows one api::Table of the document through a private copy. resolvePath() looks the table up
 * from root and path and fills the copy; rootDataChanged() then judges by the path of a change
 * whether to ignore it, resolve again, reset the model or refresh the cells. Counts, headers and
 * cell values are read from the copy, so what views see changes only when the model replaces it.
 * The value range is computed from the copy too, because the cell colours depend on it.
 */
#include "ConfigTableModel.h"

#include "ConfigDifferenceReporter.h"
#include "ProtobufReflection.h"
#include "TableColors.h"
#include "TableLimits.h"

#include "messages.pb.h"

#include <google/protobuf/util/message_differencer.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace gp = google::protobuf;
namespace pr = protobufreflection;
using FD = gp::FieldDescriptor;

namespace {

bool isAbove(int relation)
{
    return relation == pr::Parent || relation == pr::Grandparent || relation == pr::Ancestor;
}

bool isAtOrBelow(int relation)
{
    return relation == pr::Same || relation == pr::Child || relation == pr::Grandchild || relation == pr::Descendant;
}

// The table in `leaf` of `parent`, read without making it present.
const api::Table* tableIn(const gp::Message& parent, const QString& leaf)
{
    const FD* field = leaf.isEmpty() ? nullptr : parent.GetDescriptor()->FindFieldByName(leaf.toStdString());
    if (!field || field->is_repeated() || field->cpp_type() != FD::CPPTYPE_MESSAGE
        || field->message_type() != api::Table::descriptor())
        return nullptr;
    // For an unset field GetMessage() returns the default instance, so an absent table reads as an
    // empty one and not as null.
    return dynamic_cast<const api::Table*>(&parent.GetReflection()->GetMessage(parent, field));
}

bool anyContains(const QStringList& paths, QLatin1String text)
{
    // Matches by substring, since the field name may sit anywhere inside a reported path.
    return std::any_of(paths.cbegin(), paths.cend(), [text](const QString& p) { return p.contains(text); });
}

} // namespace

ConfigTableModel::ConfigTableModel(QObject* parent)
    : QAbstractTableModel(parent)
    , m_cache(std::make_unique<api::Table>())
{
    connect(this, &ConfigTableModel::pathChanged, this, &ConfigTableModel::resolvePath);
}

// Defined here because unique_ptr needs the complete api::Table to delete it, and the header only
// declares the class.
ConfigTableModel::~ConfigTableModel() = default;

QList<QColor> ConfigTableModel::defaultTableColors()
{
    static const QList<QColor> colors{QColor("aqua"), QColor("lime"), QColor("yellow"), QColor("orange"),
                                      QColor("red")};
    return colors;
}

void ConfigTableModel::set_root(ConfigRoot* root)
{
    ConfigRoot::bindModel(this, m_root, root,
                          {
                              .rebind = &ConfigTableModel::resolvePath,
                              .dataChanged = &ConfigTableModel::rootDataChanged,
                              // Elements inserted or removed above the table may have moved or
                              // freed it; inside it they change the table like an edit.
                              .endInsertRows = &ConfigTableModel::rootDataChanged,
                              .endRemoveRows = &ConfigTableModel::rootDataChanged,
                          });
}

const api::Table* ConfigTableModel::liveTable() const
{
    if (m_path.isEmpty() || !m_root || !m_root->hasMessage())
        return nullptr;
    const pr::PathSplit split = pr::splitLeaf(m_path);
    const gp::Message* parent = pr::resolve(m_root->mountedMessage(), split.parent);
    return parent ? tableIn(*parent, split.leaf) : nullptr;
}

void ConfigTableModel::resolvePath()
{
    if (m_path.isEmpty() || !m_root || !m_root->hasMessage()) {
        // Views that show cells are told that they are gone.
        const bool shown = rowCount() > 0 || columnCount() > 0;
        if (shown)
            beginResetModel();
        clearBinding();
        if (shown)
            endResetModel();
        return;
    }
    const pr::PathSplit split = pr::splitLeaf(m_path);
    const gp::Message* parent = pr::resolve(m_root->mountedMessage(), split.parent);
    beginResetModel();
    if (parent) {
        const api::Table* table = tableIn(*parent, split.leaf);
        // A path whose parent resolves but whose leaf is no table still counts as valid, with an
        // empty copy. While m_hasTable is false, rootDataChanged() acts only on changes above the
        // path.
        m_hasTable = table != nullptr;
        if (table) {
            updateChannelIds(*table);
            m_cache->CopyFrom(*table);
            updateValueRange();
        } else {
            m_cache->Clear();
        }
    } else {
        clearBinding();
    }
    endResetModel();
    // Set after the reset has ended, so whoever reacts to it finds the new cells in place.
    set_valid(parent != nullptr);
}

// Issues no reset itself. Emptying the copy takes rows and columns away from views, so
// resolvePath() brackets the call whenever cells were shown.
void ConfigTableModel::clearBinding()
{
    m_hasTable = false;
    m_cache->Clear();
    m_min = 0;
    m_max = 0;
    set_valid(false);
}

void ConfigTableModel::updateChannelIds(const api::Table& table)
{
    set_columnChannelId(static_cast<int>(table.columnchannelid()));
    set_rowChannelId(static_cast<int>(table.rowchannelid()));
}

void ConfigTableModel::updateValueRange()
{
    // The limits start inverted so that the first number sets both: cells 3, NaN and 7 give a
    // minimum of 3 and a maximum of 7. Without a single number the pair stays inverted, minimum
    // above maximum.
    double lo = std::numeric_limits<double>::max();
    double hi = std::numeric_limits<double>::lowest();
    for (const api::TableRow& row : m_cache->rows()) {
        for (double v : row.columns()) {
            if (std::isnan(v))
                continue;
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
    }
    m_min = lo;
    m_max = hi;
}

void ConfigTableModel::rootDataChanged(QString path)
{
    if (!m_root || !m_root->hasMessage() || m_path.isEmpty() || path.isEmpty())
        return;
    // The relation is that of the changed path to the table's path: Parent means the change
    // happened one level above the table.
    const int relation = pr::comparePaths(pr::normalizePath(m_root->mountedMessage(), path), m_path);
    // Above the table: it may have moved, be gone, or be back.
    if (isAbove(relation)) {
        resolvePath();
        return;
    }
    // Siblings and unrelated paths end here, as do changes below a path that holds no table.
    if (!m_hasTable || !isAtOrBelow(relation))
        return;
    // The table may have been created or replaced since the last look.
    const api::Table* live = liveTable();
    if (!live) {
        resolvePath();
        return;
    }
    // Done ahead of the early returns below, so the ids follow the document even when there are no
    // cells to refresh.
    updateChannelIds(*live);

    ConfigDifferenceReporter reporter;
    gp::util::MessageDifferencer differencer;
    differencer.ReportDifferencesTo(&reporter);
    // The copy must still hold the old state here, and it comes first: additions are then elements
    // that only the live table has.
    differencer.Compare(*m_cache, *live);
    const QStringList modified = reporter.modifiedPaths();
    // The differencer reports a field unset on one side as added or deleted, not as modified.
    // Looking at all three lists therefore catches a count that was changed as well as one that
    // was set for the first time or cleared.
    const bool sizeChanged = anyContains(modified, QLatin1String("columnCount"))
        || anyContains(modified, QLatin1String("rowCount")) || !reporter.addedPaths().isEmpty()
        || !reporter.deletedPaths().isEmpty();
    if (sizeChanged) {
        beginResetModel();
        // The row and column counts are read from the copy, so it may only be replaced between the
        // two reset calls.
        m_cache->CopyFrom(*live);
        updateValueRange();
        endResetModel();
        return;
    }
    // Both calls are virtual: in a derived model with another shape, such as the one-row axis
    // model, the signals below cover that model's own cells.
    const int rows = rowCount();
    const int columns = columnCount();
    if (modified.isEmpty() || rows < 1 || columns < 1)
        return;
    m_cache->CopyFrom(*live);
    const bool columnHeaders = anyContains(modified, QLatin1String("columnHeaders"));
    const bool rowHeaders = anyContains(modified, QLatin1String("rowHeaders"));
    updateValueRange();
    // Every cell is refreshed because one edit can move the range: if cells 0, 5 and 10 become 0,
    // 5 and 20, the maximum goes from 10 to 20 and the unchanged 5 sits elsewhere on the scale.
    // Copy and range are already updated, since views may read them while handling the signal.
    emit dataChanged(index(0, 0), index(rows - 1, columns - 1), {Qt::DisplayRole, CellColorsRole});
    if (columnHeaders)
        emit headerDataChanged(Qt::Horizontal, 0, columns - 1);
    if (rowHeaders)
        emit headerDataChanged(Qt::Vertical, 0, rows - 1);
}

int ConfigTableModel::tableRowCount() const
{
    return tablelimits::clampedCount(m_cache->rowcount());
}

int ConfigTableModel::tableColumnCount() const
{
    return tablelimits::clampedCount(m_cache->columncount());
}

int ConfigTableModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : tableRowCount();
}

int ConfigTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : tableColumnCount();
}

QVariant ConfigTableModel::data(const QModelIndex& index, int role) const
{
    // The model's size comes from the count fields, not from the stored cells, so both sizes are
    // checked. If only three rows are stored, row 3 yields an invalid value.
    if (!index.isValid() || index.model() != this || index.row() >= m_cache->rows_size())
        return {};
    const api::TableRow& row = m_cache->rows(index.row());
    if (index.column() >= row.columns_size())
        return {};
    const double value = row.columns(index.column());
    switch (role) {
    case Qt::DisplayRole: return value;
    case Qt::BackgroundRole: return cellColor(value);
    case Qt::ForegroundRole: return cellTextColor(cellColor(value));
    case CellColorsRole: {
        const QColor background = cellColor(value);
        // The background comes first, then the text colour chosen to suit it.
        return QVariantList{background, cellTextColor(background)};
    }
    default: return {};
    }
}

QVariant ConfigTableModel::headerData(int section, Qt::Orientation orientation, int) const
{
    if (orientation == Qt::Horizontal && section >= 0 && section < m_cache->columnheaders_size())
        return m_cache->columnheaders(section);
    if (orientation == Qt::Vertical && section >= 0 && section < m_cache->rowheaders_size())
        return m_cache->rowheaders(section);
    // Without a stored header value the zero-based section number stands in. The role is not
    // looked at.
    return section;
}

QHash<int, QByteArray> ConfigTableModel::roleNames() const
{
    // Extends the inherited names, so "display" stays available beside the colour roles.
    QHash<int, QByteArray> names = QAbstractTableModel::roleNames();
    names.insert(Qt::BackgroundRole, "background");
    names.insert(Qt::ForegroundRole, "foreground");
    names.insert(CellColorsRole, "cellColors");
    return names;
}

void ConfigTableModel::setOrAddTableColor(int index, QColor color)
{
    if (index < 0)
        return;
    // An index past the end appends, however far off it is: index 9 on a list of five colours
    // lands at position 5.
    if (index < m_tableColors.size())
        m_tableColors[index] = color;
    else
        m_tableColors.append(color);
}

void ConfigTableModel::clearTableColors()
{
    m_tableColors.clear();
}

QColor ConfigTableModel::cellColor(double value) const
{
    return tablecolors::cellColor(value, m_min, m_max, m_tableColors);
}

QColor ConfigTableModel::cellTextColor(const QColor& background) const
{
    return tablecolors::textColor(background, m_textColorLight, m_textColorDark);
}
