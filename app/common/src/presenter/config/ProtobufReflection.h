#pragma once

// Configuration paths and reflection access.
//
// A path is a list of field names joined by "."; a component may carry
// "[index]" for one element of a repeated field. In the components of a
// message path a negative index counts from the end; the index in the leaf of
// a field path is an absolute element number. The empty path is the whole
// document. No function here logs, throws or asserts on a bad path.

#include <QString>
#include <QVariant>
#include <QVariantHash>

#include <string>

namespace google::protobuf {
class Message;
class FieldDescriptor;
} // namespace google::protobuf

namespace protobufreflection {

struct PathSplit
{
    QString parent;
    QString leaf;
};

struct IndexedName
{
    QString name;
    int index = 0;
};

struct StepResult
{
    google::protobuf::Message* message = nullptr;
    int index = 0;
};

enum PathRelation {
    Same = 0,
    Sibling = 1,
    Child = 2,
    Grandchild = 3,
    Descendant = 4,
    Parent = 5,
    Grandparent = 6,
    Ancestor = 7,
    Unrelated = 8,
};

[[nodiscard]] PathSplit splitLeaf(const QString& path);
[[nodiscard]] IndexedName parseIndexedName(const QString& component);
[[nodiscard]] bool hasIndex(const QString& component);

// One component against one message; takes the mutable sub-message, so an
// absent singular sub-message becomes present.
[[nodiscard]] StepResult resolveStep(google::protobuf::Message* message, const QString& component);
[[nodiscard]] google::protobuf::Message* resolve(google::protobuf::Message* root, const QString& path);

// The field of a leaf component (plain or indexed) in a message, or null.
[[nodiscard]] const google::protobuf::FieldDescriptor* findField(const google::protobuf::Message& message,
                                                                 const QString& name);

[[nodiscard]] QVariant get(const google::protobuf::Message& message, const google::protobuf::FieldDescriptor* field);
[[nodiscard]] QVariant getElement(const google::protobuf::Message& message,
                                  const google::protobuf::FieldDescriptor* field, int index);
void set(google::protobuf::Message* message, const google::protobuf::FieldDescriptor* field, const QVariant& value);
void setElement(google::protobuf::Message* message, const google::protobuf::FieldDescriptor* field,
                const QVariant& value, int index);
[[nodiscard]] int fieldSize(const google::protobuf::Message& message, const google::protobuf::FieldDescriptor* field);

// What `test` is relative to `ref`, a PathRelation.
[[nodiscard]] int comparePaths(const QString& test, const QString& ref);
// Negative indexes of every component but the last replaced by element numbers.
[[nodiscard]] QString normalizePath(google::protobuf::Message* root, const QString& path);
// The same for a message path, whose last component counts from the end too.
[[nodiscard]] QString normalizeMessagePath(google::protobuf::Message* root, const QString& path);

[[nodiscard]] QVariantHash jsonToVariantHash(const std::string& json);
// The compact JSON form of a message as a hash keyed by schema field names.
[[nodiscard]] QVariantHash messageToVariantHash(const google::protobuf::Message& message);

} // namespace protobufreflection
