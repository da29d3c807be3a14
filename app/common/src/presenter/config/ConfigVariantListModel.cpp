/*
 * Copies a repeated message field into a list of maps, one per element. A new root, document or
 * path leads straight to rebuildList(), while the row and data signals pass through
 * followChange(), which filters them by path. Each rebuild resolves the path from the root again,
 * so no pointer into the document outlives a call.
 */
#include "ConfigVariantListModel.h"

#include "ProtobufReflection.h"

#include <google/protobuf/descriptor.h>
#include <google/protobuf/message.h>

#include <QtDebug>

namespace gp = google::protobuf;
namespace pr = protobufreflection;
using FD = gp::FieldDescriptor;

ConfigVariantListModel::ConfigVariantListModel(QObject* parent) : QObject(parent)
{
    connect(this, &ConfigVariantListModel::pathChanged, this, &ConfigVariantListModel::rebuildList);
}

void ConfigVariantListModel::set_root(ConfigRoot* root)
{
    ConfigRoot::bindModel(this, m_root, root,
                          {
                              .rebind = &ConfigVariantListModel::rebuildList,
                              .dataChanged = &ConfigVariantListModel::rootDataChanged,
                              .endInsertRows = &ConfigVariantListModel::rootEndInsertRows,
                              .endRemoveRows = &ConfigVariantListModel::rootEndRemoveRows,
                          });
}

void ConfigVariantListModel::rebuildList()
{
    // On this and the other early returns only valid changes; the list keeps its last contents, so
    // readers have to look at valid first.
    if (m_path.isEmpty() || !m_root || !m_root->hasMessage()) {
        set_valid(false);
        return;
    }
    const pr::PathSplit split = pr::splitLeaf(m_path);
    const gp::Message* parent = pr::resolve(m_root->mountedMessage(), split.parent);
    if (!parent) {
        set_valid(false);
        return;
    }
    const FD* field =
        split.leaf.isEmpty() ? nullptr : parent->GetDescriptor()->FindFieldByName(split.leaf.toStdString());
    // Protobuf treats FieldSize() and GetRepeatedMessage() on another kind of field as a fatal
    // error, so the kind is settled first.
    if (!field || !field->is_repeated() || field->cpp_type() != FD::CPPTYPE_MESSAGE) {
        qInfo() << "ConfigVariantListModel must point at a repeated field which is a message type";
        set_valid(false);
        return;
    }
    const gp::Reflection* r = parent->GetReflection();
    const int n = r->FieldSize(*parent, field);
    QVariantList list;
    list.reserve(n);
    for (int i = 0; i < n; ++i) {
        const gp::Message& element = r->GetRepeatedMessage(*parent, field, i);
        const gp::Descriptor* type = element.GetDescriptor();
        QVariantMap entry;
        // Runs over the fields of the type, not over those present, so an unset field gets an
        // entry too.
        for (int k = 0; k < type->field_count(); ++k) {
            const FD* f = type->field(k);
            if (!f->is_repeated() && f->cpp_type() != FD::CPPTYPE_MESSAGE)
                entry.insert(QString::fromStdString(f->name()), pr::get(element, f));
        }
        list.append(entry);
    }
    set_list(list);
    // Set after the list, so whoever reacts to it finds the new elements.
    set_valid(true);
}

// A change at or below the list rebuilds it, and so does one above it,
// which may have replaced or moved the list.
void ConfigVariantListModel::followChange(const QString& path)
{
    if (m_path.isEmpty())
        return;
    // A plain text prefix covers paths at or below the list. It also matches a sibling whose name
    // begins alike, such as itemsExtra for items, which costs only an extra rebuild.
    if (path.startsWith(m_path)) {
        rebuildList();
        return;
    }
    // mountedMessage() below asserts that a document is mounted.
    if (!m_root || !m_root->hasMessage())
        return;
    const int relation = pr::comparePaths(pr::normalizePath(m_root->mountedMessage(), path), m_path);
    if (relation == pr::Same || relation == pr::Parent || relation == pr::Grandparent || relation == pr::Ancestor)
        rebuildList();
}

void ConfigVariantListModel::rootEndInsertRows(QString path)
{
    followChange(path);
}

void ConfigVariantListModel::rootEndRemoveRows(QString path)
{
    followChange(path);
}

void ConfigVariantListModel::rootDataChanged(QString path)
{
    followChange(path);
}
