/*
 * Presents a repeated field as rows whose roles are derived from the element type's descriptor.
 * resolvePath binds the path to the holding message, rebuilds the role table and resets the model;
 * data then turns a role number back into its name and fieldValue walks that name to the value.
 * Root signals are compared with the bound path after normalizing, and become row signals, data
 * changes or a new binding. Changed roles pass through announcedRoles, where a subclass can map
 * them to its own.
 */
#include "ConfigListModel.h"

#include "ConfigRoot.h"
#include "ProtobufReflection.h"
#include "core/InternalCheck.h"

#include <google/protobuf/descriptor.h>
#include <google/protobuf/message.h>

#include <QRegularExpression>

namespace gp = google::protobuf;
namespace pr = protobufreflection;
using FD = gp::FieldDescriptor;

namespace {
// Row signals must name the list and not one of its elements: "a[1].b" passes, "a.b[1]" does not.
// Indexes in earlier parts are fine.
bool leafHasNoIndex(const QString& path)
{
    return !path.split(QLatin1Char('.')).last().contains(QLatin1Char('['));
}
} // namespace

ConfigListModel::ConfigListModel(QObject* parent) : QAbstractListModel(parent)
{
    connect(this, &ConfigListModel::pathChanged, this, &ConfigListModel::resolvePath);
}

void ConfigListModel::set_root(ConfigRoot* root)
{
    ConfigRoot::bindModel(this, m_root, root,
                          {
                              .rebind = &ConfigListModel::resolvePath,
                              .dataChanged = &ConfigListModel::rootDataChanged,
                              .endInsertRows = &ConfigListModel::rootEndInsertRows,
                              .endRemoveRows = &ConfigListModel::rootEndRemoveRows,
                              .beginInsertRows = &ConfigListModel::rootBeginInsertRows,
                              .beginRemoveRows = &ConfigListModel::rootBeginRemoveRows,
                          });
}

void ConfigListModel::resolvePath()
{
    // Reset around the rebinding, also when the model becomes unbound, so
    // that no view keeps rows that are gone.
    beginResetModel();
    m_message = nullptr;
    m_field = nullptr;
    m_reflection = nullptr;
    if (!m_path.isEmpty() && m_root && m_root->hasMessage()) {
        const pr::PathSplit split = pr::splitLeaf(m_path);
        if (gp::Message* parent = pr::resolve(m_root->mountedMessage(), split.parent)) {
            m_message = parent;
            m_reflection = parent->GetReflection();
            m_field =
                split.leaf.isEmpty() ? nullptr : parent->GetDescriptor()->FindFieldByName(split.leaf.toStdString());
        }
    }
    // Rebuilt inside the reset because views read role names again when a model is reset. The hook
    // for subclasses runs here too, so it also sees the empty table of an unbound model.
    buildRoleNames();
    m_inserting = m_removing = false;
    endResetModel();
    // Set after the reset has ended, so that handlers of these properties find the new rows in
    // place. A singular field gives valid with length 0.
    set_length(rowCount());
    set_valid(m_field != nullptr);
}

void ConfigListModel::buildRoleNames()
{
    m_roleNames.clear();
    if (m_field)
        addRoleNames();
    roleTableRebuilt();
}

// Numbers follow the declaration order from 258 on. An element with id, a sub-message pos of x and
// y, and a repeated string tags gets id 258, pos_x 259, pos_y 260 and tags 261. A repeated
// sub-message gets no role, and a list of scalars has just the first two roles.
void ConfigListModel::addRoleNames()
{
    m_roleNames.insert(PathRole, "path");
    m_roleNames.insert(ModelDataRole, "modelData");
    if (m_field->cpp_type() != FD::CPPTYPE_MESSAGE)
        return;
    int role = ModelDataRole + 1;
    const gp::Descriptor* type = m_field->message_type();
    for (int i = 0; i < type->field_count(); ++i) {
        const FD* field = type->field(i);
        if (field->cpp_type() != FD::CPPTYPE_MESSAGE) {
            m_roleNames.insert(role++, QByteArray::fromStdString(field->name()));
        } else if (!field->is_repeated()) {
            const gp::Descriptor* sub = field->message_type();
            for (int k = 0; k < sub->field_count(); ++k)
                m_roleNames.insert(role++, QByteArray::fromStdString(field->name() + "_" + sub->field(k)->name()));
        }
    }
}

QHash<int, QByteArray> ConfigListModel::roleNames() const
{
    return m_roleNames;
}

int ConfigListModel::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid() || !m_field || !m_field->is_repeated())
        return 0;
    return m_reflection->FieldSize(*m_message, m_field);
}

// With flattened set, "pos_x" is split so that the holder becomes the sub-message pos and the name
// becomes x. Without it the name is looked up as it stands among the element's own fields.
// Anything that cannot be found yields an empty QVariant.
QVariant ConfigListModel::fieldValue(int row, const QString& roleName, bool flattened) const
{
    if (!m_field || !m_field->is_repeated() || m_field->cpp_type() != FD::CPPTYPE_MESSAGE)
        return {};
    // value() takes its row straight from the caller, and GetRepeatedMessage needs an index within
    // the list.
    if (row < 0 || row >= rowCount())
        return {};
    // Const reads only: a mutable access would mark unset sub-messages as set.
    const gp::Message* holder = &m_reflection->GetRepeatedMessage(*m_message, m_field, row);
    QString name = roleName;
    if (flattened) {
        const QStringList parts = roleName.split(QLatin1Char('_'));
        if (parts.size() > 2)
            return {};
        if (parts.size() == 2) {
            const FD* sub = holder->GetDescriptor()->FindFieldByName(parts[0].toStdString());
            if (!sub || sub->is_repeated() || sub->cpp_type() != FD::CPPTYPE_MESSAGE)
                return {};
            // For an unset sub-message GetMessage returns the default instance, so its fields read
            // as their defaults.
            holder = &holder->GetReflection()->GetMessage(*holder, sub);
            name = parts[1];
        }
    }
    const FD* field = name.isEmpty() ? nullptr : holder->GetDescriptor()->FindFieldByName(name.toStdString());
    if (!field)
        return {};
    // A repeated field is represented by its first element only.
    return field->is_repeated() ? pr::getElement(*holder, field, 0) : pr::get(*holder, field);
}

QVariant ConfigListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.model() != this || !m_field)
        return {};
    const int row = index.row();
    // Built from the row number alone, without reading the message: row 2 of "a.list" gives
    // "a.list[2]".
    if (role == PathRole)
        return m_path + QLatin1Char('[') + QString::number(row) + QLatin1Char(']');
    if (row >= rowCount())
        return {};
    if (role == ModelDataRole)
        return pr::getElement(*m_message, m_field, row);
    // A role that is not in the table gives an empty name, which fieldValue answers with an empty
    // QVariant.
    return fieldValue(row, QString::fromUtf8(m_roleNames.value(role)), true);
}

QVariant ConfigListModel::value(QString role, int row) const
{
    return fieldValue(row, role, false);
}

int ConfigListModel::relationTo(const QString& path) const
{
    if (!m_root || !m_root->hasMessage())
        return pr::Unrelated;
    return pr::comparePaths(pr::normalizePath(m_root->mountedMessage(), path), m_path);
}

// An empty role list is Qt's way of saying that every role may have changed. The guard is needed
// because an empty list has no valid first or last index.
void ConfigListModel::emitAllRowsChanged(const QList<int>& roles)
{
    const int n = rowCount();
    if (n > 0)
        emitRowsChanged(0, n - 1, roles);
}

void ConfigListModel::emitRowsChanged(int first, int last, const QList<int>& roles)
{
    emit dataChanged(index(first), index(last), announcedRoles(roles));
}

namespace {
bool isAbove(int relation)
{
    return relation == pr::Parent || relation == pr::Grandparent || relation == pr::Ancestor;
}
} // namespace

void ConfigListModel::rootBeginInsertRows(QString path, int first, int last)
{
    KV_CHECK(leafHasNoIndex(path));
    // The comparison uses the normalized path, so a begin signal is also matched when the same
    // list is spelled another way.
    if (m_valid && relationTo(path) == pr::Same) {
        beginInsertRows(QModelIndex(), first, last);
        m_inserting = true;
    }
}

void ConfigListModel::rootEndInsertRows(QString path)
{
    KV_CHECK(leafHasNoIndex(path));
    if (!m_valid)
        return;
    // The flag decides, not the path: endInsertRows must run exactly when beginInsertRows did.
    if (m_inserting) {
        m_inserting = false;
        endInsertRows();
        // Rows behind the new ones have moved, and their path with them: after an insert at 1, the
        // former "list[1]" is "list[2]". The inserted rows themselves were already announced.
        emitAllRowsChanged({PathRole});
        set_length(rowCount());
    } else if (isAbove(relationTo(path))) {
        resolvePath();
    }
}

void ConfigListModel::rootBeginRemoveRows(QString path, int first, int last)
{
    KV_CHECK(leafHasNoIndex(path));
    if (m_valid && relationTo(path) == pr::Same) {
        beginRemoveRows(QModelIndex(), first, last);
        m_removing = true;
    }
}

void ConfigListModel::rootEndRemoveRows(QString path)
{
    KV_CHECK(leafHasNoIndex(path));
    if (!m_valid)
        return;
    if (m_removing) {
        m_removing = false;
        endRemoveRows();
        // The rows behind the gap move up, so the former "list[1]" becomes "list[0]" once row 0 is
        // removed.
        emitAllRowsChanged({PathRole});
        set_length(rowCount());
    } else if (isAbove(relationTo(path))) {
        resolvePath();
    }
}

void ConfigListModel::rootDataChanged(QString path)
{
    if (!m_valid)
        return;
    const int relation = relationTo(path);
    if (relation == pr::Same) {
        emitAllRowsChanged({});
        return;
    }
    // The message that holds the list may have been replaced, so the held pointers are looked up
    // anew before anything reads them.
    if (isAbove(relation)) {
        resolvePath();
        return;
    }
    if (relation != pr::Child && relation != pr::Grandchild)
        return;
    const int n = rowCount();
    if (n == 0)
        return;
    // With m_path "list", "list[2].pos.x" leaves "[2].pos.x", which gives row 2 and the role name
    // "pos_x". An index of -1 in a list of four becomes row 3.
    static const QRegularExpression elementField(QStringLiteral("\\[([\\-0-9]+)\\]\\.([a-zA-Z0-9.]+)"));
    QString rest = path;
    rest.remove(m_path);
    const QRegularExpressionMatch match = elementField.match(rest);
    int row = match.captured(1).toInt();
    const QByteArray roleName = match.captured(2).replace(QLatin1Char('.'), QLatin1Char('_')).toUtf8();
    if (row < 0)
        row += n;
    if (row < 0)
        return;
    // Searches the table backwards, from name to number. A path that did not match leaves the name
    // empty, and a field without a role gives -1; both announce all rows, since the change cannot
    // be narrowed down.
    const int role = m_roleNames.key(roleName, -1);
    if (role < 0 || roleName.isEmpty() || row >= n)
        emitAllRowsChanged({});
    else
        emitRowsChanged(row, row, {role});
    set_length(rowCount());
}
