#pragma once

#include "ProtobufReflection.h"

#include <QString>
#include <QVariant>

#include <memory>
#include <string>

namespace google::protobuf {
class FieldDescriptor;
class Message;
} // namespace google::protobuf

// Reads of a configuration document by path, as the presenter and its
// commands make them: a path that leads nowhere is logged and yields nothing.
namespace documentpaths {

[[nodiscard]] std::shared_ptr<google::protobuf::Message> deepCopy(const google::protobuf::Message& message);

// The field `name` (no index) of `message`, or null.
[[nodiscard]] const google::protobuf::FieldDescriptor* fieldByName(const google::protobuf::Message& message,
                                                                   const QString& name);

// The message holding the leaf of `path`; null, and logged, where the path
// leads nowhere.
[[nodiscard]] google::protobuf::Message* parentOf(google::protobuf::Message* document,
                                                  const protobufreflection::PathSplit& split, const QString& path);

// The value of the field or element at `path`; invalid where there is none.
[[nodiscard]] QVariant readAt(google::protobuf::Message* document, const QString& path);

// The number of elements of the repeated field at `path`; 0 where there is none.
[[nodiscard]] int sizeAt(google::protobuf::Message* document, const QString& path);

// The message at `path` with its binary form in `bytes`; null where the path
// leads nowhere or the message does not serialize.
[[nodiscard]] const google::protobuf::Message* serializeAt(google::protobuf::Message* document, const QString& path,
                                                           std::string* bytes);

} // namespace documentpaths
