/*
 * Finds the element of a repeated message field whose key field equals the wanted key and
 * publishes its plain fields as a property map. The work runs in two steps joined by a signal:
 * resolvePath binds the list and emits pathResolved, which starts resolveKey to search the
 * elements. Changes at or below the list repeat just the search, while changes above it repeat
 * both steps. The message, field and reflection pointers are set together and cleared together.
 */
#include "ConfigMapModel.h"

#include "ConfigRoot.h"
#include "ProtobufReflection.h"

#include <google/protobuf/descriptor.h>
#include <google/protobuf/message.h>

#include <QQmlPropertyMap>
#include <QtDebug>

namespace gp = google::protobuf;
namespace pr = protobufreflection;
using FD = gp::FieldDescriptor;

ConfigMapModel::ConfigMapModel(QObject* parent) : QObject(parent)
{
    connect(this, &ConfigMapModel::pathChanged, this, &ConfigMapModel::resolvePath);
    connect(this, &ConfigMapModel::keyChanged, this, &ConfigMapModel::resolvePath);
    connect(this, &ConfigMapModel::keyFieldChanged, this, &ConfigMapModel::resolvePath);
    // Sender and receiver are the same object, so the slot runs directly within the emit: the
    // search is over when resolvePath returns. It also runs before any slot that is connected
    // later.
    connect(this, &ConfigMapModel::pathResolved, this, &ConfigMapModel::resolveKey);
}

void ConfigMapModel::set_root(ConfigRoot* root)
{
    ConfigRoot::bindModel(this, m_root, root,
                          {
                              .rebind = &ConfigMapModel::resolvePath,
                              .dataChanged = &ConfigMapModel::rootDataChanged,
                              .endInsertRows = &ConfigMapModel::rootEndInsertRows,
                              .endRemoveRows = &ConfigMapModel::rootEndRemoveRows,
                              .beginInsertRows = &ConfigMapModel::rootBeginInsertRows,
                              .beginRemoveRows = &ConfigMapModel::rootBeginRemoveRows,
                          });
}

void ConfigMapModel::resolvePath()
{
    if (m_path.isEmpty() || !m_root || !m_root->hasMessage()) {
        clearBinding();
        return;
    }
    const pr::PathSplit split = pr::splitLeaf(m_path);
    gp::Message* parent = pr::resolve(m_root->mountedMessage(), split.parent);
    const FD* field =
        parent && !split.leaf.isEmpty() ? parent->GetDescriptor()->FindFieldByName(split.leaf.toStdString()) : nullptr;
    if (!field) {
        clearBinding();
        return;
    }
    m_message = parent;
    m_reflection = parent->GetReflection();
    m_field = field;
    emit pathResolved();
}

void ConfigMapModel::resolveKey()
{
    if (!m_field) {
        clearBinding();
        return;
    }
    if (!m_field->is_repeated()) {
        qInfo() << "ConfigMapModel must point at a repeated field";
        clearBinding();
        return;
    }
    // A list of scalars has no element fields to compare, so it ends here like an unknown key
    // name.
    const FD* keyField = m_field->cpp_type() == FD::CPPTYPE_MESSAGE && !m_keyField.isEmpty()
        ? m_field->message_type()->FindFieldByName(m_keyField.toStdString())
        : nullptr;
    if (!keyField) {
        qInfo() << "Failed to get key field descriptor, invalid key name?";
        clearBinding();
        return;
    }
    const int n = m_reflection->FieldSize(*m_message, m_field);
    set_length(n);
    for (int i = 0; i < n; ++i) {
        const gp::Message& element = m_reflection->GetRepeatedMessage(*m_message, m_field, i);
        // The first match wins; later elements with the same key are not looked at.
        if (pr::get(element, keyField) != m_key)
            continue;
        // Repeated fields and sub-messages are left out of the map. The map is a child of this
        // model, which frees it at the latest in its own destructor.
        auto* map = new QQmlPropertyMap(this);
        const gp::Descriptor* type = element.GetDescriptor();
        for (int k = 0; k < type->field_count(); ++k) {
            const FD* field = type->field(k);
            if (!field->is_repeated() && field->cpp_type() != FD::CPPTYPE_MESSAGE)
                map->insert(QString::fromStdString(field->name()), pr::get(element, field));
        }
        // The new map is published before the old one goes, and deleteLater keeps the old one
        // alive for handlers still running.
        QQmlPropertyMap* old = m_data;
        set_data(map);
        if (old)
            old->deleteLater();
        set_valid(true);
        // The fourth element of "robots" gives "robots[3]".
        set_dataPath(QStringLiteral("%1[%2]").arg(m_path).arg(i));
        set_missingKey(false);
        return;
    }
    set_missingKey(true);
}

// missingKey goes back to false because it means that a bound list was searched in vain, not that
// there is no list.
void ConfigMapModel::clearBinding()
{
    m_message = nullptr;
    m_field = nullptr;
    m_reflection = nullptr;
    set_valid(false);
    set_dataPath(QString());
    set_missingKey(false);
    set_length(0);
}

// A change at or below the list re-reads the key; a change above it may
// have moved or freed the message holding the list, so the path is bound
// anew.
void ConfigMapModel::followChange(const QString& path)
{
    if (!m_root || !m_root->hasMessage() || m_path.isEmpty())
        return;
    // A change inside the list leaves the message holding it in place, so the bound pointers can
    // be used again.
    if (path.startsWith(m_path)) {
        resolveKey();
        return;
    }
    const int relation = pr::comparePaths(pr::normalizePath(m_root->mountedMessage(), path), m_path);
    if (relation == pr::Parent || relation == pr::Grandparent || relation == pr::Ancestor || relation == pr::Same)
        resolvePath();
}

// There are no rows to announce to views, so nothing has to be prepared before the document
// changes; the end signals do the work.
void ConfigMapModel::rootBeginInsertRows(QString, int, int)
{}
void ConfigMapModel::rootBeginRemoveRows(QString, int, int)
{}

void ConfigMapModel::rootEndInsertRows(QString path)
{
    followChange(path);
}

void ConfigMapModel::rootEndRemoveRows(QString path)
{
    followChange(path);
}

void ConfigMapModel::rootDataChanged(QString path)
{
    followChange(path);
}
