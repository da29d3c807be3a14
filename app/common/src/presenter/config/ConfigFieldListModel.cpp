/*
 * Shows one repeated field of a protobuf document as a flat list, reading values from the live
 * message through reflection. resolvePath turns the path into the message holding the field and
 * the field's descriptor, and the read methods rest on that pair. Row signals whose path is
 * spelled exactly like the model's are passed on to views; a change above the field leads to a new
 * binding instead. A begin signal has to come before the document changes and its end signal
 * after, with a flag linking the two.
 */
#include "ConfigFieldListModel.h"

#include "ProtobufReflection.h"

#include <google/protobuf/descriptor.h>
#include <google/protobuf/message.h>

#include <QRegularExpression>
#include <QtDebug>

namespace gp = google::protobuf;
namespace pr = protobufreflection;

ConfigFieldListModel::ConfigFieldListModel(QObject* parent) : QAbstractListModel(parent)
{
    connect(this, &ConfigFieldListModel::pathChanged, this, &ConfigFieldListModel::resolvePath);
}

void ConfigFieldListModel::set_root(ConfigRoot* root)
{
    ConfigRoot::bindModel(this, m_root, root,
                          {
                              .rebind = &ConfigFieldListModel::resolvePath,
                              .dataChanged = &ConfigFieldListModel::rootDataChanged,
                              .endInsertRows = &ConfigFieldListModel::rootEndInsertRows,
                              .endRemoveRows = &ConfigFieldListModel::rootEndRemoveRows,
                              .beginInsertRows = &ConfigFieldListModel::rootBeginInsertRows,
                              .beginRemoveRows = &ConfigFieldListModel::rootBeginRemoveRows,
                          });
}

// The path without its last part leads to the holding message, where the last part is looked up as
// a field name. An unknown name leaves m_message set but m_field null, so the other methods test
// m_field before they touch the message.
void ConfigFieldListModel::resolvePath()
{
    gp::Message* parent = nullptr;
    const gp::FieldDescriptor* field = nullptr;
    if (!m_path.isEmpty() && m_root && m_root->hasMessage()) {
        const pr::PathSplit split = pr::splitLeaf(m_path);
        parent = pr::resolve(m_root->mountedMessage(), split.parent);
        if (parent && !split.leaf.isEmpty())
            field = parent->GetDescriptor()->FindFieldByName(split.leaf.toStdString());
    }
    // An unbound model that stays unbound has no rows to take back from views.
    const bool reset = m_message || parent;
    // The old message may be gone already: forget it before views hear of the
    // reset. Validity is set once, from the new binding.
    forgetBinding();
    if (reset)
        beginResetModel();
    if (parent) {
        m_message = parent;
        m_reflection = parent->GetReflection();
        m_field = field;
    }
    // A reset between a begin and its end drops the pending row change, so the late end signal
    // cannot close one that views no longer know.
    m_inserting = m_removing = false;
    if (reset)
        endResetModel();
    set_valid(m_field != nullptr);
}

void ConfigFieldListModel::forgetBinding()
{
    m_message = nullptr;
    m_field = nullptr;
    m_reflection = nullptr;
}

int ConfigFieldListModel::rowCount(const QModelIndex& parent) const
{
    // FieldSize may be called only on a repeated field. A singular field still counts as valid but
    // has no rows.
    if (parent.isValid() || !m_field || !m_field->is_repeated())
        return 0;
    return m_reflection->FieldSize(*m_message, m_field);
}

QVariant ConfigFieldListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.model() != this || !m_field || role != Qt::DisplayRole)
        return {};
    return pr::getElement(*m_message, m_field, index.row());
}

int ConfigFieldListModel::relationTo(const QString& path) const
{
    if (!m_root || !m_root->hasMessage())
        return pr::Unrelated;
    return pr::comparePaths(pr::normalizePath(m_root->mountedMessage(), path), m_path);
}

void ConfigFieldListModel::followUnmatchedRowChange(const QString& path)
{
    // Same gets here when the begin signal was not passed on, for instance because of another
    // spelling. Views then heard of no new count, and the reset gives it to them.
    const int relation = relationTo(path);
    if (relation == pr::Same || relation == pr::Parent || relation == pr::Grandparent || relation == pr::Ancestor)
        resolvePath();
}

void ConfigFieldListModel::rootBeginInsertRows(QString path, int first, int last)
{
    if (path != m_path || !m_field)
        return;
    qInfo() << "ConfigFieldListModel::rootBeginInsertRows" << first << last;
    // Qt needs this call while rowCount still gives the old count; m_inserting records that
    // endInsertRows is owed.
    beginInsertRows(QModelIndex(), first, last);
    m_inserting = true;
}

void ConfigFieldListModel::rootEndInsertRows(QString path)
{
    if (m_inserting && path == m_path) {
        m_inserting = false;
        endInsertRows();
        return;
    }
    followUnmatchedRowChange(path);
}

void ConfigFieldListModel::rootBeginRemoveRows(QString path, int first, int last)
{
    if (path != m_path || !m_field)
        return;
    beginRemoveRows(QModelIndex(), first, last);
    m_removing = true;
}

void ConfigFieldListModel::rootEndRemoveRows(QString path)
{
    if (m_removing && path == m_path) {
        m_removing = false;
        endRemoveRows();
        return;
    }
    followUnmatchedRowChange(path);
}

void ConfigFieldListModel::rootDataChanged(QString path)
{
    const int n = rowCount();
    if (m_path.isEmpty() || !path.startsWith(m_path)) {
        const int relation = relationTo(path);
        // Above the field: the message holding it may have moved or be gone.
        if (relation == pr::Parent || relation == pr::Grandparent || relation == pr::Ancestor)
            resolvePath();
        // The field itself under another spelling of its path.
        else if (n > 0 && relation != pr::Sibling && relation != pr::Unrelated)
            emit dataChanged(index(0), index(n - 1), {Qt::DisplayRole});
        return;
    }
    if (n < 1)
        return;
    qInfo() << "ConfigFieldListModel::rootDataChanged" << path;
    // With m_path "a.list" and four rows, "a.list[2].x" leaves "[2].x" and announces row 2 alone,
    // while "[-1].x" counts from the end and gives row 3. For "[7].x", or an index with no field
    // after it, the whole list is announced.
    static const QRegularExpression elementField(QStringLiteral("\\[([\\-0-9]+)\\]\\.([a-zA-Z0-9.]+)"));
    QString rest = path;
    rest.remove(m_path);
    const QRegularExpressionMatch match = elementField.match(rest);
    bool numeric = false;
    int row = match.captured(1).toInt(&numeric, 10);
    if (numeric && row < 0)
        row += n;
    // Still negative after adding n, as -5 with four rows gives -1: no row is meant, so nothing is
    // announced.
    if (numeric && row < 0)
        return;
    if (numeric && row < n)
        emit dataChanged(index(row), index(row), {Qt::DisplayRole});
    else
        emit dataChanged(index(0), index(n - 1), {Qt::DisplayRole});
}
