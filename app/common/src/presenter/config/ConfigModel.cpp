/*
 * Publishes the fields of one message as a property map, either the whole document or the message
 * at a path. rebind first looks up the message and then builds a new map from it. Root signals are
 * sorted by where the change lies: at or below the message the map is rebuilt from the same
 * pointer, above it the message is looked up again. Row signals rebuild the map only where they
 * can alter one of its values.
 */
#include "ConfigModel.h"

#include "ConfigRoot.h"
#include "ProtobufReflection.h"
#include "core/InternalCheck.h"

#include <google/protobuf/descriptor.h>
#include <google/protobuf/message.h>

#include <QQmlPropertyMap>

namespace gp = google::protobuf;
namespace pr = protobufreflection;
using FD = gp::FieldDescriptor;

ConfigModel::ConfigModel(QObject* parent) : QObject(parent)
{
    connect(this, &ConfigModel::pathChanged, this, &ConfigModel::rebind);
}

void ConfigModel::set_root(ConfigRoot* root)
{
    ConfigRoot::bindModel(this, m_root, root,
                          {
                              .rebind = &ConfigModel::rebind,
                              .dataChanged = &ConfigModel::rootDataChanged,
                              .endInsertRows = &ConfigModel::rootEndInsertRows,
                              .endRemoveRows = &ConfigModel::rootEndRemoveRows,
                          });
}

// The order matters: rebuildData reads the m_message that resolvePath has just set, and a null one
// makes the model invalid.
void ConfigModel::rebind()
{
    resolvePath();
    rebuildData();
}

bool ConfigModel::bindsWholeDocument() const
{
    return m_path.isEmpty() || m_path == QLatin1String("/");
}

void ConfigModel::resolvePath()
{
    if (!m_root || !m_root->hasMessage()) {
        clearBinding();
        return;
    }
    // pr::resolve gets just real paths; the empty path and "/" stand for the mounted message
    // itself.
    m_message = bindsWholeDocument() ? m_root->mountedMessage() : pr::resolve(m_root->mountedMessage(), m_path);
    if (!m_message)
        clearBinding();
}

void ConfigModel::clearBinding()
{
    m_message = nullptr;
    set_valid(false);
}

void ConfigModel::rebuildData()
{
    if (!m_message) {
        clearBinding();
        return;
    }
    auto* map = new QQmlPropertyMap(this);
    const gp::Descriptor* type = m_message->GetDescriptor();
    for (int i = 0; i < type->field_count(); ++i) {
        const FD* field = type->field(i);
        const QString name = QString::fromStdString(field->name());
        // Non-message fields are stored under their own name, repeated ones included. A singular
        // sub-message is flattened by one level, so x of pos becomes "pos_x", without its repeated
        // fields; repeated messages get no key.
        if (field->cpp_type() != FD::CPPTYPE_MESSAGE) {
            map->insert(name, pr::get(*m_message, field));
        } else if (!field->is_repeated()) {
            // Read without MutableMessage, which would mark the sub-message as set.
            const gp::Message& sub = m_message->GetReflection()->GetMessage(*m_message, field);
            const gp::Descriptor* subType = field->message_type();
            for (int k = 0; k < subType->field_count(); ++k) {
                const FD* subField = subType->field(k);
                if (!subField->is_repeated())
                    map->insert(name + QLatin1Char('_') + QString::fromStdString(subField->name()),
                                pr::get(sub, subField));
            }
        }
    }
    // The new map is in place before the old one is scheduled for deletion, so the property does
    // not point at a freed map in between.
    QQmlPropertyMap* old = m_data;
    set_data(map);
    if (old)
        old->deleteLater();
    set_valid(true);
}

int ConfigModel::relationTo(const QString& path) const
{
    if (!m_root || !m_root->hasMessage())
        return pr::Unrelated;
    // Every change lies at or below the whole document.
    if (bindsWholeDocument())
        return pr::Child;
    return pr::comparePaths(pr::normalizePath(m_root->mountedMessage(), path), m_path);
}

void ConfigModel::rootDataChanged(QString path)
{
    if (!m_valid)
        return;
    switch (relationTo(path)) {
    case pr::Same:
    case pr::Child:
    case pr::Grandchild: rebuildData(); break;
    // A change above may have replaced the message, so the held pointer must not be read before it
    // is looked up again.
    case pr::Parent:
    case pr::Grandparent:
    case pr::Ancestor: rebind(); break;
    default: break;
    }
}

void ConfigModel::rootEndInsertRows(QString path)
{
    KV_CHECK(!path.split(QLatin1Char('.')).last().contains(QLatin1Char('[')));
    if (!m_valid)
        return;
    // An insert at or above the bound path can change which element an index means: for "list[2]",
    // a row inserted at 0 makes the former element 1 the bound one.
    switch (relationTo(path)) {
    case pr::Same:
    case pr::Parent:
    case pr::Grandparent:
    case pr::Ancestor: rebind(); break;
    // A list of scalars of the bound message itself: its values are a key of the map.
    case pr::Child: {
        // m_valid implies that m_message is set. A list of messages has no key in the map, so its
        // row changes need no rebuild.
        const FD* field = m_message->GetDescriptor()->FindFieldByName(pr::splitLeaf(path).leaf.toStdString());
        if (field && field->cpp_type() != FD::CPPTYPE_MESSAGE)
            rebuildData();
        break;
    }
    default: break;
    }
}

void ConfigModel::rootEndRemoveRows(QString path)
{
    // Removing rows shifts indexes and alters scalar lists just as inserting does, so both share
    // one handler.
    rootEndInsertRows(std::move(path));
}
