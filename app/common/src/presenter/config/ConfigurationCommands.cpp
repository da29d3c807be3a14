/*
 * Carries out the edit commands on a mounted protobuf document, whose parts are addressed by text
 * paths such as list[2].name. The run method picks a handler, which splits the path into parent
 * and leaf, looks the field up by reflection and checks type, range and size before it changes
 * anything. The signals of the ConfigRoot announce the change: begin and end pairs around inserted
 * or removed rows, dataChanged after other writes. Only Edit adds an undo entry. Handlers that
 * shift or remove list elements renumber the entries already recorded, and those that replace a
 * whole message drop the entries below it.
 */
#include "ConfigurationCommands.h"

#include "ConfigRoot.h"
#include "ConfigTransfer.h"
#include "DocumentPaths.h"
#include "ProtobufReflection.h"
#include "TableLimits.h"
#include "UndoHistory.h"
#include "service/configfiles/DbcFile.h"

#include "messages.pb.h"

#include <QSize>
#include <QUrl>
#include <QtDebug>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

namespace gp = google::protobuf;
namespace pr = protobufreflection;
using FD = gp::FieldDescriptor;
using Cmd = ConfigurationCommand::Cmd;
using documentpaths::fieldByName;
using documentpaths::parentOf;

namespace {

// A request for more elements than this is refused rather than allocated.
constexpr int kMaxListSize = 100000;
constexpr int kMaxTableDimension = tablelimits::kMaxDimension;

// Builds the path of a field from its parent's path. A top-level field has an empty parent and
// must not get a leading dot: an empty parent and rows give rows, while map and rows give
// map.rows.
QString joinPath(const QString& parent, const QString& name)
{
    return parent.isEmpty() ? name : parent + QLatin1Char('.') + name;
}

QString elementPath(const QString& list, int index)
{
    return list + QLatin1Char('[') + QString::number(index) + QLatin1Char(']');
}

// Accepts null, so callers can hand over the result of fieldByName unchecked and treat an unknown
// name like a field of the wrong kind.
bool isRepeatedMessage(const FD* field)
{
    return field && field->is_repeated() && field->cpp_type() == FD::CPPTYPE_MESSAGE;
}

// An element ("list[i]") of a repeated field, as a command addresses it.
struct ListElement
{
    pr::PathSplit split;
    pr::IndexedName indexed;
    gp::Message* parent = nullptr;
    const FD* field = nullptr; // null, and logged, where the path names no list
};

// Resolves list[i] to its parent message and list field for remove, duplicate and move. The
// callers test only field, which stays null both when the parent is not found and when the name is
// no list. The index is not checked against the list size here, so each caller has to do that
// before using it.
ListElement listElementAt(gp::Message* document, const QString& path, const char* command)
{
    ListElement at;
    at.split = pr::splitLeaf(path);
    at.parent = parentOf(document, at.split, path);
    if (!at.parent)
        return at;
    at.indexed = pr::parseIndexedName(at.split.leaf);
    const FD* field = fieldByName(*at.parent, at.indexed.name);
    if (!field || !field->is_repeated()) {
        qInfo() << "Illegal" << command << "on non-repeated field : " << at.split.leaf;
        return at;
    }
    at.field = field;
    return at;
}

// Turns the field values sent along with append and duplicate into one map type. A hash is copied
// into a QVariantMap, so in either case the entries are applied in key order. A value of another
// type gives an empty map, which means a new element without overrides.
QVariantMap entriesOf(const QVariant& value)
{
    if (value.typeId() == QMetaType::QVariantMap)
        return value.toMap();
    if (value.typeId() == QMetaType::QVariantHash) {
        QVariantMap map;
        const QVariantHash hash = value.toHash();
        for (auto it = hash.cbegin(); it != hash.cend(); ++it)
            map.insert(it.key(), it.value());
        return map;
    }
    return {};
}

// Ascending, NaN after every number, so the order is a strict weak one.
bool headerLess(double a, double b)
{
    // A NaN on the left is less than nothing, so two NaN headers count as equal and keep their
    // order. A plain a < b would make NaN equal to every number, which breaks the ordering that
    // std::stable_sort requires.
    if (std::isnan(a))
        return false;
    if (std::isnan(b))
        return true;
    return a < b;
}

// Moves one element by swapping it with its neighbour step by step, which keeps the order of the
// others. At most one of the two loops runs. Moving 1 to 3 in a, b, c, d swaps positions 1 and 2,
// then 2 and 3, and gives a, c, d, b. Both indices must lie within the list; the callers check
// that.
void moveElement(gp::Message* parent, const FD* field, int from, int to)
{
    const gp::Reflection* r = parent->GetReflection();
    for (int j = from; j < to; ++j)
        r->SwapElements(parent, field, j, j + 1);
    for (int j = from; j > to; --j)
        r->SwapElements(parent, field, j, j - 1);
}

// Finds the table for the table commands, or null when the path leads to a list, a plain value or
// another message type. The leaf is looked up as a field name, without parsing an index.
api::Table* tableAt(gp::Message* document, const QString& path)
{
    const pr::PathSplit split = pr::splitLeaf(path);
    gp::Message* parent = pr::resolve(document, split.parent);
    if (!parent)
        return nullptr;
    const FD* field = fieldByName(*parent, split.leaf);
    if (!field || field->is_repeated() || field->cpp_type() != FD::CPPTYPE_MESSAGE)
        return nullptr;
    // MutableMessage creates the submessage if it was unset, so asking for a table already makes
    // it present in the document. The cast then gives null for a message that is not an
    // api::Table.
    return dynamic_cast<api::Table*>(parent->GetReflection()->MutableMessage(parent, field));
}

// Cuts or extends a list at its end, so the values that remain keep their positions. New entries
// are value-initialised, which is 0 for numbers.
template <typename List>
void resizeList(List* list, int count)
{
    while (list->size() > count)
        list->RemoveLast();
    while (list->size() < count)
        list->Add({});
}

} // namespace

// The history is held by reference and shared with the owner, so it must live at least as long as
// this object.
ConfigurationCommands::ConfigurationCommands(UndoHistory& history, ChannelManagerCommon* catalogue)
    : m_history(history)
    , m_catalogue(catalogue)
{}

bool ConfigurationCommands::run(ConfigRoot* root, const QString& undoTag, Cmd cmd, const QString& path,
                                const QVariant& value, bool isReplay)
{
    switch (cmd) {
    case ConfigurationCommand::None: return false;
    case ConfigurationCommand::Edit: {
        // The old value has to be read before the edit overwrites it, because it is what the undo
        // entry stores.
        const QVariant before = documentpaths::readAt(root->mountedMessage(), path);
        if (!edit(root, path, value, true))
            return false;
        // A replay comes from undo or redo, which steps through the history itself; recording here
        // would add a new entry for every undo.
        if (!isReplay) {
            // Recorded with element numbers, so that the entry keeps naming
            // the element that was edited.
            const QString recorded = pr::normalizePath(root->mountedMessage(), path);
            m_history.record(undoTag, {recorded, before, ConfigurationCommand::Edit, root->type(), false});
        }
        break;
    }
    case ConfigurationCommand::Append: append(root, path, value); break;
    case ConfigurationCommand::Remove: remove(root, path); break;
    case ConfigurationCommand::Resize: resize(root, path, value); break;
    case ConfigurationCommand::Copy: copy(root, path); break;
    case ConfigurationCommand::Paste: paste(root, path); break;
    case ConfigurationCommand::Duplicate: duplicate(root, path, value); break;
    case ConfigurationCommand::Move: move(root, path, value); break;
    case ConfigurationCommand::TableResize: tableResize(root, path, value); break;
    case ConfigurationCommand::TableSortColumns:
        sortTableHeaders(root, path, &api::Table::mutable_columnheaders, QStringLiteral(".columnHeaders"));
        break;
    case ConfigurationCommand::TableSortRows:
        sortTableHeaders(root, path, &api::Table::mutable_rowheaders, QStringLiteral(".rowHeaders"));
        break;
    case ConfigurationCommand::RecursizeOverwrite: recursiveOverwrite(root, path, value); break;
    case ConfigurationCommand::FileLoad: fileLoad(root, path, value); break;
    case ConfigurationCommand::FileSave: fileSave(root, path, value); break;
    case ConfigurationCommand::DBCExport: dbcExport(root, path, value); break;
    case ConfigurationCommand::DBCImport: dbcImport(root, path, value); break;
    default: return false;
    }
    return true;
}

// Writes one plain value, either a singular field or one element of a list. Append and duplicate
// call it with announce off, because the new row is still being inserted and its end signal will
// cover the values too.
bool ConfigurationCommands::edit(ConfigRoot* root, const QString& path, const QVariant& value, bool announce)
{
    const pr::PathSplit split = pr::splitLeaf(path);
    gp::Message* parent = parentOf(root->mountedMessage(), split, path);
    if (!parent)
        return false;
    // A leaf without an index gets index 0 as a filler. It is not used, since the index matters
    // only in the branch for indexed leaves.
    const bool indexed = pr::hasIndex(split.leaf);
    const pr::IndexedName name = indexed ? pr::parseIndexedName(split.leaf) : pr::IndexedName{split.leaf, 0};
    const FD* field = fieldByName(*parent, name.name);
    if (!field) {
        qInfo() << "Invalid field" << split.leaf;
        return false;
    }
    // Messages, and lists addressed without an index, are never written.
    if (field->cpp_type() == FD::CPPTYPE_MESSAGE || field->is_repeated() != indexed)
        return false;
    // Success is judged by reading the field back, not by comparing with the incoming value. The
    // value may be converted on its way in, and writing 5 to a field that already holds 5 must
    // give no signal and no undo entry.
    QVariant before;
    QVariant after;
    if (indexed) {
        before = pr::getElement(*parent, field, name.index);
        pr::setElement(parent, field, value, name.index);
        after = pr::getElement(*parent, field, name.index);
    } else {
        before = pr::get(*parent, field);
        pr::set(parent, field, value);
        after = pr::get(*parent, field);
    }
    const bool changed = before != after;
    if (changed && announce)
        emit root->dataChanged(path);
    return changed;
}

// Adds one element at the end of a list of messages, doubles or uint32 values. No existing index
// shifts, so the recorded undo paths stay valid without a remap.
void ConfigurationCommands::append(ConfigRoot* root, const QString& path, const QVariant& value)
{
    const pr::PathSplit split = pr::splitLeaf(path);
    gp::Message* parent = parentOf(root->mountedMessage(), split, path);
    if (!parent)
        return;
    const FD* field = fieldByName(*parent, split.leaf);
    if (!field || !field->is_repeated()) {
        qInfo() << "Illegal append on non-repeated field : " << split.leaf;
        return;
    }
    // Unsupported types are refused before beginInsertRows, since a begin signal without its end
    // would leave listeners waiting for a row that never comes.
    const auto kind = field->cpp_type();
    if (kind != FD::CPPTYPE_MESSAGE && kind != FD::CPPTYPE_DOUBLE && kind != FD::CPPTYPE_UINT32) {
        qInfo() << "Unsupported field type for append" << field->type();
        return;
    }
    const gp::Reflection* r = parent->GetReflection();
    const int n = r->FieldSize(*parent, field);
    if (n >= kMaxListSize) {
        qInfo() << "List too long for append" << path;
        return;
    }
    emit root->beginInsertRows(path, n, n);
    if (kind == FD::CPPTYPE_MESSAGE) {
        r->AddMessage(parent, field);
        // Each key is joined to the path of the new element. With n = 3 and a key name, the edit
        // goes to list[3].name, and a key may itself be a longer path. The element must exist by
        // then, hence AddMessage first.
        const QVariantMap entries = entriesOf(value);
        for (auto it = entries.cbegin(); it != entries.cend(); ++it)
            edit(root, elementPath(path, n) + QLatin1Char('.') + it.key(), it.value(), false);
    } else if (kind == FD::CPPTYPE_DOUBLE) {
        r->AddDouble(parent, field, value.toDouble());
    } else {
        r->AddUInt32(parent, field, value.toUInt());
    }
    emit root->endInsertRows(path);
}

// Deletes one list element. Reflection can only remove at the end of a repeated field, so the
// element is first moved there, which closes the gap and keeps the order of the rest.
void ConfigurationCommands::remove(ConfigRoot* root, const QString& path)
{
    // A path that ends in a plain field name is turned away here, so naming a whole list removes
    // nothing from it.
    if (const QString leaf = pr::splitLeaf(path).leaf; !leaf.isEmpty() && !leaf.endsWith(QLatin1Char(']')))
        return;
    const auto [split, indexed, parent, field] = listElementAt(root->mountedMessage(), path, "remove");
    if (!field)
        return;
    const gp::Reflection* r = parent->GetReflection();
    const int n = r->FieldSize(*parent, field);
    const int i = indexed.index;
    if (i < 0 || i >= n)
        return;
    // The row signals and the undo remap address the list, so the path is rebuilt without the
    // index. The history needs the form with element numbers, and it is taken before the removal,
    // while the document still matches the path.
    const QString list = joinPath(split.parent, indexed.name);
    const QString normalized = pr::normalizePath(root->mountedMessage(), list);
    emit root->beginRemoveRows(list, i, i);
    moveElement(parent, field, i, n - 1);
    r->RemoveLast(parent, field);
    emit root->endRemoveRows(list);
    // Renumbers the recorded entries, with -1 for the removed element. After removing index 2,
    // entry 1 stays 1, entry 2 gives -1 and entry 3 becomes 2.
    m_history.remap(root->type(), normalized, [i](int j) { return j < i ? j : j == i ? -1 : j - 1; });
}

// Sets the length of a list by cutting or adding at its end. A size that is negative or equal to
// the present one does nothing.
void ConfigurationCommands::resize(ConfigRoot* root, const QString& path, const QVariant& value)
{
    const pr::PathSplit split = pr::splitLeaf(path);
    gp::Message* parent = parentOf(root->mountedMessage(), split, path);
    if (!parent)
        return;
    const FD* field = fieldByName(*parent, split.leaf);
    if (!field)
        return;
    if (!field->is_repeated()) {
        qInfo() << "Invalid field" << split.leaf;
        return;
    }
    const gp::Reflection* r = parent->GetReflection();
    const int n = r->FieldSize(*parent, field);
    const int m = value.toInt();
    if (m == n || m < 0)
        return;
    // For the lists of a table, its own maximum tightens the general limit, and a maximum of 0
    // means that the table sets none. With a maximum of 40 rows, a request for 41 is refused. The
    // maximum is capped as an unsigned number before the cast, because a value above the int range
    // would turn negative and refuse every size.
    int limit = kMaxListSize;
    if (const auto* table = dynamic_cast<const api::Table*>(parent)) {
        const quint32 max = field->name() == "columnHeaders"             ? table->maxcolumncount()
            : (field->name() == "rows" || field->name() == "rowHeaders") ? table->maxrowcount()
                                                                         : 0;
        if (max > 0)
            limit = std::min<int>(limit, static_cast<int>(std::min<quint32>(max, kMaxListSize)));
    }
    if (m > limit) {
        qInfo() << "Requested size out of range" << m << "for" << path;
        return;
    }
    if (m < n) {
        const QString normalized = pr::normalizePath(root->mountedMessage(), path);
        emit root->beginRemoveRows(path, m, n - 1);
        // Elements go from the end, so those below m keep their index and only entries at m or
        // above lose their target. Going from 5 to 3 announces rows 3 to 4 as removed.
        for (int k = n; k > m; --k)
            r->RemoveLast(parent, field);
        emit root->endRemoveRows(path);
        m_history.remap(root->type(), normalized, [m](int j) { return j < m ? j : -1; });
        return;
    }
    // Growing works for doubles and messages only, whereas the shortening above works for any
    // element type. The check has to come before beginInsertRows, so that no signal pair stays
    // open.
    const auto kind = field->cpp_type();
    if (kind != FD::CPPTYPE_DOUBLE && kind != FD::CPPTYPE_MESSAGE)
        return;
    emit root->beginInsertRows(path, n, m - 1);
    for (int k = n; k < m; ++k) {
        if (kind == FD::CPPTYPE_DOUBLE)
            r->AddDouble(parent, field, 0.0);
        else
            r->AddMessage(parent, field);
    }
    emit root->endInsertRows(path);
}

// Appends a copy of a message element and then applies the overrides to the copy. The copy goes to
// the end of the list, not next to its source, so existing indices and recorded undo paths stay as
// they are.
void ConfigurationCommands::duplicate(ConfigRoot* root, const QString& path, const QVariant& overrides)
{
    const auto [split, indexed, parent, field] = listElementAt(root->mountedMessage(), path, "duplicate");
    if (!field)
        return;
    const QString list = path.left(path.lastIndexOf(QLatin1Char('[')));
    const gp::Reflection* r = parent->GetReflection();
    const int n = r->FieldSize(*parent, field);
    const int i = indexed.index;
    if (field->cpp_type() != FD::CPPTYPE_MESSAGE || i < 0 || i >= n || n >= kMaxListSize)
        return;
    emit root->beginInsertRows(list, n, n);
    // The source element is fetched after the new one has been added, so the reference is taken
    // from the list as it stands after growing.
    gp::Message* added = r->AddMessage(parent, field);
    added->CopyFrom(r->GetRepeatedMessage(*parent, field, i));
    const QVariantMap entries = entriesOf(overrides);
    for (auto it = entries.cbegin(); it != entries.cend(); ++it)
        edit(root, elementPath(list, n) + QLatin1Char('.') + it.key(), it.value(), false);
    emit root->endInsertRows(list);
}

// Moves one element to another index of the same list and announces it as a change of the whole
// list, not as removed and inserted rows.
void ConfigurationCommands::move(ConfigRoot* root, const QString& path, const QVariant& value)
{
    const auto [split, indexed, parent, field] = listElementAt(root->mountedMessage(), path, "move");
    if (!field)
        return;
    // The flag is needed because a failed conversion yields 0, which would otherwise pass as a
    // valid target index.
    bool ok = false;
    const int to = value.toInt(&ok);
    const int from = indexed.index;
    const int n = parent->GetReflection()->FieldSize(*parent, field);
    if (!ok || from == to || from < 0 || from >= n || to < 0 || to >= n)
        return;
    const QString list = joinPath(split.parent, indexed.name);
    const QString normalized = pr::normalizePath(root->mountedMessage(), list);
    moveElement(parent, field, from, to);
    emit root->dataChanged(list);
    // Follows the swaps of moveElement for recorded indices. Moving 1 to 3 maps 1 to 3, 2 to 1 and
    // 3 to 2; moving 3 to 1 maps 3 to 1, 1 to 2 and 2 to 3. Indices outside that span stay. If
    // moveElement changes, this mapping must change with it.
    m_history.remap(root->type(), normalized, [from, to](int k) {
        if (k == from)
            return to;
        if (from < to && k > from && k <= to)
            return k - 1;
        if (to < from && k >= to && k < from)
            return k + 1;
        return k;
    });
}

// Sets both dimensions of a table and brings rows, cells and headers to the same size in one step.
// Everything is checked first, so a refused size leaves the table as it was.
void ConfigurationCommands::tableResize(ConfigRoot* root, const QString& path, const QVariant& value)
{
    api::Table* table = tableAt(root->mountedMessage(), path);
    if (!table)
        return;
    const QSize size = value.toSize();
    // A negative dimension keeps the present count, and the result is at least 1. A QSize of 4 by
    // -1 on a table with 3 rows gives 4 columns and 3 rows; a height of 0 gives 1 row.
    const int rows = std::max(1, size.height() < 0 ? static_cast<int>(table->rowcount()) : size.height());
    const int cols = std::max(1, size.width() < 0 ? static_cast<int>(table->columncount()) : size.width());
    // A maximum of 0 sets no limit of its own, but the general one still applies. The count is at
    // least 1 here, so the cast to unsigned cannot wrap.
    const auto above = [](int count, quint32 max) {
        return count > kMaxTableDimension || (max > 0 && static_cast<quint32>(count) > max);
    };
    if (above(rows, table->maxrowcount()) || above(cols, table->maxcolumncount())) {
        qInfo() << "Table size out of range" << cols << "x" << rows << "for" << path;
        return;
    }
    table->set_columncount(static_cast<quint32>(cols));
    table->set_rowcount(static_cast<quint32>(rows));
    while (table->rows_size() > rows)
        table->mutable_rows()->RemoveLast();
    while (table->rows_size() < rows)
        table->add_rows();
    // Runs after the row count is settled, so that newly added rows, which start empty, get their
    // cells as well.
    for (api::TableRow& row : *table->mutable_rows())
        resizeList(row.mutable_columns(), cols);
    resizeList(table->mutable_columnheaders(), cols);
    resizeList(table->mutable_rowheaders(), rows);
    emit root->dataChanged(path);
    dropUndoPathsBelow(root, path);
}

namespace {
// Sorts the headers; returns where each old position went.
std::vector<int> sortHeaders(gp::RepeatedField<double>* headers)
{
    std::vector<int> order(static_cast<size_t>(headers->size()));
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [headers](int a, int b) { return headerLess(headers->Get(a), headers->Get(b)); });
    // A copy of the old values is needed because the loop below overwrites headers that it would
    // still have to read.
    const std::vector<double> old(headers->begin(), headers->end());
    std::vector<int> newPosition(order.size());
    for (size_t k = 0; k < order.size(); ++k) {
        headers->Set(static_cast<int>(k), old[static_cast<size_t>(order[k])]);
        newPosition[static_cast<size_t>(order[k])] = static_cast<int>(k);
    }
    return newPosition;
}
} // namespace

// Sorts the headers that `headers` gives; `suffix` leads from the table to them.
void ConfigurationCommands::sortTableHeaders(ConfigRoot* root, const QString& path,
                                             gp::RepeatedField<double>* (api::Table::*headers)(), const QString& suffix)
{
    api::Table* table = tableAt(root->mountedMessage(), path);
    if (!table)
        return;
    const std::vector<int> moved = sortHeaders((table->*headers)());
    emit root->dataChanged(path);
    // Moves recorded header entries along with their values. An index beyond the present headers
    // has no new position and yields -1.
    m_history.remap(root->type(), pr::normalizePath(root->mountedMessage(), path) + suffix, [&moved](int k) {
        return k < static_cast<int>(moved.size()) ? moved[static_cast<size_t>(k)] : -1;
    });
}

// Replaces the message at the destination, given as a path in value, with a copy of the one at
// path. Both must exist and have the same message type, as copying and swapping through reflection
// require.
void ConfigurationCommands::recursiveOverwrite(ConfigRoot* root, const QString& path, const QVariant& value)
{
    if (value.typeId() != QMetaType::QString) {
        qInfo() << "Invalid destination path type" << value;
        return;
    }
    const QString destinationPath = value.toString();
    gp::Message* doc = root->mountedMessage();
    gp::Message* source = pr::resolve(doc, path);
    gp::Message* destination = pr::resolve(doc, destinationPath);
    if (!source || !destination || source->GetDescriptor() != destination->GetDescriptor())
        return;
    // The source may lie inside the destination (or be it): copy it out first.
    const std::unique_ptr<gp::Message> copy(source->New());
    copy->CopyFrom(*source);
    // The swap leaves the old destination content in copy, which is released on return. If the
    // source lay inside the destination, it goes with it, so source must not be used after this
    // line.
    destination->GetReflection()->Swap(destination, copy.get());
    emit root->dataChanged(destinationPath);
    dropUndoPathsBelow(root, destinationPath);
}

// Writes a CAN message group to a DBC file. The concrete message type, not the name in the path,
// decides between Tx and Rx. The document is only read, so there is no signal and no change to the
// undo history.
void ConfigurationCommands::dbcExport(ConfigRoot* root, const QString& path, const QVariant& value)
{
    const gp::Message* message = pr::resolve(root->mountedMessage(), path);
    if (!message) {
        qWarning() << "Invalid path" << path;
        return;
    }
    const QString url = value.toString();
    if (const auto* tx = dynamic_cast<const api::CanTxMessageGroup*>(message)) {
        if (DbcFile::exportTxGroup(*tx, url, m_catalogue))
            qInfo() << "Successfully exported CAN Tx data set to DBC format:" << url;
        else
            qWarning() << "Failed to export CAN Tx data set to DBC format:" << url;
    } else if (const auto* rx = dynamic_cast<const api::CanRxMessageGroup*>(message)) {
        if (DbcFile::exportRxGroup(*rx, url, m_catalogue))
            qInfo() << "Successfully exported CAN Rx data set to DBC format:" << url;
        else
            qWarning() << "Failed to export CAN Rx data set to DBC format:" << url;
    } else {
        qWarning() << "Unsupported message type for DBC export:" << QString::fromStdString(message->GetTypeName());
    }
}

namespace {
// The first identifier after every enumeration of `parent`, 1 for other parents.
quint32 firstFreeEnumId(const gp::Message& parent)
{
    const auto* enums = dynamic_cast<const api::UserEnums*>(&parent);
    if (!enums)
        return 1;
    quint32 largest = 0;
    for (const api::UserEnum& e : enums->enums())
        largest = std::max(largest, e.id());
    // An identifier above every enumeration's bits gives an empty import.
    return largest == std::numeric_limits<quint32>::max() ? largest : largest + 1;
}
} // namespace

// Imports a DBC file into the message list at path: as enumerations if the field is called enums,
// otherwise as one CAN message group. The file is read and the element type compared before any
// row signal, so a failed import leaves the document unchanged.
void ConfigurationCommands::dbcImport(ConfigRoot* root, const QString& path, const QVariant& value)
{
    const QString text = value.toString();
    // Both a file URL and a plain path are accepted. A URL that names no local file gives an empty
    // string and is refused below.
    const QString fileName = text.startsWith(QLatin1String("file://")) ? QUrl(text).toLocalFile() : text;
    if (fileName.isEmpty()) {
        qWarning() << "Invalid filename for DBC import:" << text;
        return;
    }
    const pr::PathSplit split = pr::splitLeaf(path);
    gp::Message* parent = pr::resolve(root->mountedMessage(), split.parent);
    if (!parent) {
        qWarning() << "Invalid base path for DBC import:" << split.parent;
        return;
    }
    const FD* field = fieldByName(*parent, split.leaf);
    if (!isRepeatedMessage(field)) {
        qWarning() << "Field" << split.leaf << "is not a repeated field";
        return;
    }
    const gp::Reflection* r = parent->GetReflection();
    const int n = r->FieldSize(*parent, field);
    const auto append = [&](const gp::Message& element) { r->AddMessage(parent, field)->CopyFrom(element); };

    if (split.leaf.compare(QLatin1String("enums"), Qt::CaseInsensitive) == 0) {
        const quint32 firstId = firstFreeEnumId(*parent);
        const api::UserEnums enums = DbcFile::importEnums(fileName, firstId);
        const int k = enums.enums_size();
        if (k == 0) {
            qWarning() << "No enums found in DBC file:" << fileName;
            return;
        }
        // CopyFrom needs matching message types, hence the descriptor check. The size test
        // subtracts instead of computing n + k, which could overflow: with k = 3, a list of up to
        // 99997 elements is accepted.
        if (field->message_type() != api::UserEnum::descriptor() || n > kMaxListSize - k)
            return;
        // All enumerations are announced as one block of rows. With n = 5 and k = 3 these are rows
        // 5 to 7.
        emit root->beginInsertRows(path, n, n + k - 1);
        for (const api::UserEnum& e : enums.enums())
            append(e);
        emit root->endInsertRows(path);
        qInfo() << "Successfully imported" << k << "enums from DBC file:" << fileName << "(starting from ID" << firstId
                << ")";
        return;
    }

    // The direction is taken from the field name: a leaf such as txGroups is imported as Tx, and a
    // name with neither word as Rx. If the name misleads, the type check further down stops the
    // import.
    const bool tx = split.leaf.contains(QLatin1String("tx"), Qt::CaseInsensitive)
        || split.leaf.contains(QLatin1String("transmit"), Qt::CaseInsensitive);
    std::shared_ptr<gp::Message> group;
    if (tx)
        group = DbcFile::importTxGroup(fileName, m_catalogue, {});
    else
        group = DbcFile::importRxGroup(fileName, m_catalogue, {});
    if (!group) {
        qWarning() << (tx ? "Failed to import DBC file as TX:" : "Failed to import DBC file as RX:") << fileName;
        return;
    }
    if (field->message_type() != group->GetDescriptor() || n >= kMaxListSize)
        return;
    emit root->beginInsertRows(path, n, n);
    append(*group);
    emit root->endInsertRows(path);
    qInfo() << (tx ? "Successfully imported DBC file as new Tx message group:"
                   : "Successfully imported DBC file as new Rx message group:")
            << fileName;
}

// --- clipboard and part files -------------------------------------------------

void ConfigurationCommands::copy(ConfigRoot* root, const QString& path)
{
    std::string bytes;
    if (const gp::Message* message = documentpaths::serializeAt(root->mountedMessage(), path, &bytes))
        configtransfer::copyToClipboard(*message, bytes);
}

// Inserts the clipboard message into a list. A path with an index puts it right after that
// element, a path to the list itself puts it at the end.
void ConfigurationCommands::paste(ConfigRoot* root, const QString& path)
{
    const pr::PathSplit split = pr::splitLeaf(path);
    gp::Message* parent = parentOf(root->mountedMessage(), split, path);
    if (!parent)
        return;
    const bool indexed = pr::hasIndex(split.leaf);
    const pr::IndexedName name = indexed ? pr::parseIndexedName(split.leaf) : pr::IndexedName{split.leaf, 0};
    const QString list = indexed ? joinPath(split.parent, name.name) : path;
    const FD* field = fieldByName(*parent, name.name);
    if (!isRepeatedMessage(field))
        return;
    const gp::Reflection* r = parent->GetReflection();
    const int n = r->FieldSize(*parent, field);
    if (indexed && (name.index < 0 || name.index >= n))
        return;
    if (n >= kMaxListSize)
        return;
    const int position = indexed ? name.index + 1 : n;

    // The prototype comes from the factory of the document itself, so the new message has the type
    // that Swap below needs. The clipboard is read before beginInsertRows, because it may hold
    // nothing usable.
    const std::unique_ptr<gp::Message> fresh =
        configtransfer::pasteFromClipboard(*r->GetMessageFactory()->GetPrototype(field->message_type()));
    if (!fresh)
        return;
    const QString normalized = pr::normalizePath(root->mountedMessage(), list);
    emit root->beginInsertRows(list, position, position);
    // Reflection adds only at the end, so the element is filled there and then moved into place.
    // Pasting at list[1] of 4 elements gives position 2: the message is added at 4 and moved to 2.
    gp::Message* added = r->AddMessage(parent, field);
    added->GetReflection()->Swap(added, fresh.get());
    moveElement(parent, field, n, position);
    emit root->endInsertRows(list);
    // Entries at or behind the insertion point shift up by one. For position 2, index 1 stays 1
    // and index 2 becomes 3.
    m_history.remap(root->type(), normalized, [position](int j) { return j >= position ? j + 1 : j; });
}

void ConfigurationCommands::fileSave(ConfigRoot* root, const QString& path, const QVariant& value)
{
    // A file URL is expected here; toLocalFile returns an empty string for text without the file
    // scheme.
    const QString fileName = QUrl(value.toString()).toLocalFile();
    std::string bytes;
    if (const gp::Message* message = documentpaths::serializeAt(root->mountedMessage(), path, &bytes))
        configtransfer::savePartFile(fileName, *message, bytes);
}

// Loads a message from a part file into the place that path names. The form of the path decides
// what happens: an empty leaf replaces the parent message, an indexed leaf one element, a singular
// field its message, and a list without index gets a new last element. Target and type are settled
// first, so that the file is parsed as exactly the type expected there.
void ConfigurationCommands::fileLoad(ConfigRoot* root, const QString& path, const QVariant& value)
{
    const QString fileName = QUrl(value.toString()).toLocalFile();
    const pr::PathSplit split = pr::splitLeaf(path);
    const ConfigPackage::HeaderFileResult file = configtransfer::readPartFile(fileName);
    if (!file.ok)
        return;
    gp::Message* doc = root->mountedMessage();
    gp::Message* parent = parentOf(doc, split, path);
    if (!parent)
        return;
    const gp::Reflection* r = parent->GetReflection();

    enum class Target { Whole, Element, Append, Singular } kind;
    const gp::Descriptor* type = nullptr;
    const FD* field = nullptr;
    int index = 0;
    if (split.leaf.isEmpty()) {
        kind = Target::Whole;
        type = parent->GetDescriptor();
    } else if (pr::hasIndex(split.leaf)) {
        const pr::IndexedName indexed = pr::parseIndexedName(split.leaf);
        field = fieldByName(*parent, indexed.name);
        if (!isRepeatedMessage(field)) {
            qInfo() << "Illegal file load on non-repeated message field : " << split.leaf;
            return;
        }
        index = indexed.index;
        if (index < 0 || index >= r->FieldSize(*parent, field)) {
            qInfo() << "Index out of bounds" << index;
            return;
        }
        kind = Target::Element;
        type = field->message_type();
    } else {
        field = fieldByName(*parent, split.leaf);
        if (!field || field->cpp_type() != FD::CPPTYPE_MESSAGE)
            return;
        kind = field->is_repeated() ? Target::Append : Target::Singular;
        type = field->message_type();
    }
    const std::unique_ptr<gp::Message> fresh =
        configtransfer::parsePart(file, *r->GetMessageFactory()->GetPrototype(type));
    if (!fresh)
        return;
    // Swapping takes over the parsed content without a second copy; the old content ends up in
    // fresh and is freed on return.
    const auto take = [&fresh](gp::Message* target) { target->GetReflection()->Swap(target, fresh.get()); };
    switch (kind) {
    case Target::Whole:
        take(parent);
        // The three replacing cases drop the undo entries below the target, whose old values
        // belong to content that is gone. Append needs no such step, since it shifts no index and
        // replaces nothing.
        dropUndoPathsBelow(root, split.parent);
        root->messageChanged();
        break;
    case Target::Element:
        take(r->MutableRepeatedMessage(parent, field, index));
        emit root->dataChanged(path);
        dropUndoPathsBelow(root, path);
        break;
    case Target::Singular:
        take(r->MutableMessage(parent, field));
        emit root->dataChanged(path);
        dropUndoPathsBelow(root, path);
        break;
    case Target::Append: {
        const int n = r->FieldSize(*parent, field);
        emit root->beginInsertRows(path, n, n);
        take(r->AddMessage(parent, field));
        emit root->endInsertRows(path);
        break;
    }
    }
}

// Called after a message has been replaced or a table resized. An undo of an entry below it would
// write an old value into content it was not read from.
void ConfigurationCommands::dropUndoPathsBelow(ConfigRoot* root, const QString& path)
{
    // Recorded paths carry element numbers, so the message path does too.
    m_history.dropBelow(root->type(), pr::normalizeMessagePath(root->mountedMessage(), path));
}
