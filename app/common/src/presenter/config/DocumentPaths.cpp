/*
 * Turns a textual path into a protobuf message or field by way of the reflection helpers and the
 * message's descriptor. Reads split the path into parent and leaf, resolve the parent first and
 * then look the leaf up by name, so a failure at either stage ends in a log line and an empty
 * result. Serializing resolves the whole path instead, since its target is a message and not a
 * field.
 */
#include "DocumentPaths.h"

#include <google/protobuf/message.h>

#include <QtDebug>

namespace gp = google::protobuf;
namespace pr = protobufreflection;

namespace documentpaths {

std::shared_ptr<gp::Message> deepCopy(const gp::Message& message)
{
    // New() creates an empty message of the same concrete type, which CopyFrom requires; the copy
    // shares no submessages with the source.
    std::shared_ptr<gp::Message> copy(message.New());
    copy->CopyFrom(message);
    return copy;
}

const gp::FieldDescriptor* fieldByName(const gp::Message& message, const QString& name)
{
    if (name.isEmpty())
        return nullptr;
    return message.GetDescriptor()->FindFieldByName(name.toStdString());
}

gp::Message* parentOf(gp::Message* document, const pr::PathSplit& split, const QString& path)
{
    gp::Message* parent = pr::resolve(document, split.parent);
    if (!parent)
        qInfo() << "Invalid path" << path;
    return parent;
}

QVariant readAt(gp::Message* document, const QString& path)
{
    const pr::PathSplit split = pr::splitLeaf(path);
    gp::Message* parent = parentOf(document, split, path);
    if (!parent)
        return {};
    if (pr::hasIndex(split.leaf)) {
        const pr::IndexedName indexed = pr::parseIndexedName(split.leaf);
        const gp::FieldDescriptor* field = fieldByName(*parent, indexed.name);
        if (!field) {
            qInfo() << "Invalid field" << split.leaf;
            return {};
        }
        return pr::getElement(*parent, field, indexed.index);
    }
    const gp::FieldDescriptor* field = fieldByName(*parent, split.leaf);
    if (!field) {
        qInfo() << "Invalid field" << split.leaf;
        return {};
    }
    return pr::get(*parent, field);
}

int sizeAt(gp::Message* document, const QString& path)
{
    const pr::PathSplit split = pr::splitLeaf(path);
    gp::Message* parent = parentOf(document, split, path);
    if (!parent)
        return 0;
    // The leaf is looked up as it stands, so one that carries an index matches no field and gives
    // 0.
    const gp::FieldDescriptor* field = fieldByName(*parent, split.leaf);
    if (!field || !field->is_repeated()) {
        qInfo() << "Invalid field or field not repeated" << split.leaf;
        return 0;
    }
    return pr::fieldSize(*parent, field);
}

// The returned pointer still belongs to the document and is valid only while that part of it
// exists.
const gp::Message* serializeAt(gp::Message* document, const QString& path, std::string* bytes)
{
    gp::Message* message = pr::resolve(document, path);
    if (!message) {
        qInfo() << "Invalid path" << path;
        return nullptr;
    }
    if (!message->SerializeToString(bytes))
        return nullptr;
    return message;
}

} // namespace documentpaths
