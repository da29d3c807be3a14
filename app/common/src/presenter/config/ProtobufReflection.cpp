/*
 * Translates between dotted text paths, protobuf messages and QVariant values, using runtime
 * reflection in place of generated accessors. A path is split into components, resolveStep enters
 * one sub-message at a time, and get, set and their element variants then work on a field of the
 * message reached. Bad input yields null, an invalid QVariant, an empty result or no change,
 * because the checks come before the reflection calls, where protobuf treats misuse as fatal. The
 * functions hold no state, but walking a path can alter the message.
 */
#include "ProtobufReflection.h"

#include <google/protobuf/descriptor.h>
#include <google/protobuf/message.h>
#include <google/protobuf/util/json_util.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

namespace protobufreflection {

namespace gp = google::protobuf;
using FD = gp::FieldDescriptor;

namespace {

// Text ends at the first NUL: the five bytes "ab", NUL, "cd" read as "ab".
QString textUpToNul(const std::string& s)
{
    const auto nul = s.find('\0');
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(nul == std::string::npos ? s.size() : nul));
}

QVariantList bytesToList(const std::string& s)
{
    QVariantList list;
    list.reserve(static_cast<qsizetype>(s.size()));
    // The unsigned type makes byte 0xFF come out as 255 and not as -1.
    for (unsigned char c : s)
        list.append(int(c));
    return list;
}

// Inverse of bytesToList. Only the low eight bits are kept, so 300 becomes 44 and -1 becomes 255;
// an entry that is not a number becomes a zero byte.
std::string listToBytes(const QVariant& value)
{
    std::string out;
    const QVariantList list = value.toList();
    out.reserve(static_cast<size_t>(list.size()));
    for (const QVariant& v : list)
        out.push_back(static_cast<char>(v.toInt() & 0xff));
    return out;
}

bool isGroup(const FD* field)
{
    return field->type() == FD::TYPE_GROUP;
}

bool isMessage(const FD* field)
{
    return field->cpp_type() == FD::CPPTYPE_MESSAGE;
}

} // namespace

// "a.b[2].c" gives parent "a.b[2]" and leaf "c". Without a dot the parent is empty, which resolve
// takes as the root.
PathSplit splitLeaf(const QString& path)
{
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return {QString(), path};
    return {path.left(dot), path.mid(dot + 1)};
}

IndexedName parseIndexedName(const QString& component)
{
    // The shortest indexed form, such as "a[0]", has four characters. An empty name tells the
    // caller that parsing failed.
    if (component.size() < 4 || !component.contains(QLatin1Char('[')))
        return {};
    const qsizetype open = component.lastIndexOf(QLatin1Char('['));
    // Leaves out both brackets: for "items[-12]" the size is 10 and the bracket is at 5, so 3
    // characters, "-12", are read. Text that is not a number counts as index 0.
    const qsizetype length = std::max<qsizetype>(0, component.size() - open - 2);
    bool ok = false;
    const int index = component.mid(open + 1, length).toInt(&ok);
    return {component.left(open), ok ? index : 0};
}

bool hasIndex(const QString& component)
{
    return component.contains(QLatin1Char('['));
}

// Ignores the index value and accepts singular and repeated fields alike; the caller has to check
// which it got.
const FD* findField(const gp::Message& message, const QString& name)
{
    const QString plain = hasIndex(name) ? parseIndexedName(name).name : name;
    if (plain.isEmpty())
        return nullptr;
    return message.GetDescriptor()->FindFieldByName(plain.toStdString());
}

StepResult resolveStep(gp::Message* message, const QString& component)
{
    if (!message)
        return {};
    const gp::Reflection* reflection = message->GetReflection();
    if (hasIndex(component)) {
        const IndexedName indexed = parseIndexedName(component);
        if (indexed.name.isEmpty())
            return {};
        const FD* field = message->GetDescriptor()->FindFieldByName(indexed.name.toStdString());
        // The component must fit the field: an index needs a repeated message field, and a plain
        // name, further down, a singular one. Scalars cannot be entered.
        if (!field || !field->is_repeated() || !isMessage(field))
            return {};
        const int n = reflection->FieldSize(*message, field);
        // With n = 3, index -1 becomes 2 and -3 becomes 0, while -4 is still negative after the
        // addition and is rejected, as is 3. The final index is returned with the element so that
        // normalizeComponents can write it into the path.
        int i = indexed.index;
        if (i >= n)
            return {};
        if (i < 0)
            i += n;
        if (i < 0)
            return {};
        return {reflection->MutableRepeatedMessage(message, field, i), i};
    }
    if (component.isEmpty())
        return {};
    const FD* field = message->GetDescriptor()->FindFieldByName(component.toStdString());
    if (!field || field->is_repeated() || !isMessage(field))
        return {};
    return {reflection->MutableMessage(message, field), 0};
}

// Enters the components from left to right and stops at the first that fails. Singular
// sub-messages entered before that point have already been made present, so even a failed lookup
// can change the message.
gp::Message* resolve(gp::Message* root, const QString& path)
{
    if (path.isEmpty())
        return root;
    gp::Message* current = root;
    for (const QString& component : path.split(QLatin1Char('.'))) {
        current = resolveStep(current, component).message;
        if (!current)
            return nullptr;
    }
    return current;
}

QVariantHash jsonToVariantHash(const std::string& json)
{
    if (json.empty())
        return {};
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(json));
    // Malformed JSON, arrays and bare values all end as an empty hash.
    if (!doc.isObject())
        return {};
    return doc.object().toVariantHash();
}

QVariantHash messageToVariantHash(const gp::Message& message)
{
    // These options shape what QML sees: fields without presence are left out when they hold their
    // default, and enums appear as names, whereas get returns the number for an enum field read
    // directly. By the protobuf JSON mapping, 64-bit integers arrive as strings and bytes as
    // base64.
    gp::util::JsonPrintOptions options;
    options.add_whitespace = false;
    options.always_print_primitive_fields = false;
    options.always_print_enums_as_ints = false;
    options.preserve_proto_field_names = true;
    std::string json;
    if (!gp::util::MessageToJsonString(message, &json, options).ok())
        return {};
    return jsonToVariantHash(json);
}

// Picks the conversion by the field's C++ type. A repeated field becomes a list built by
// getElement, bytes a list of integers, and a sub-message a hash.
QVariant get(const gp::Message& message, const FD* field)
{
    // Reflection must not be given a field of another message type, so the descriptor has to match
    // exactly.
    if (!field || field->containing_type() != message.GetDescriptor())
        return {};
    if (field->is_repeated()) {
        QVariantList list;
        const int n = fieldSize(message, field);
        list.reserve(n);
        for (int i = 0; i < n; ++i)
            list.append(getElement(message, field, i));
        return list;
    }
    const gp::Reflection* r = message.GetReflection();
    switch (field->cpp_type()) {
    case FD::CPPTYPE_DOUBLE: return r->GetDouble(message, field);
    case FD::CPPTYPE_FLOAT: return r->GetFloat(message, field);
    // The casts name types that QVariant can be built from, whichever built-in types protobuf's
    // integers are on the platform.
    case FD::CPPTYPE_INT64: return qlonglong(r->GetInt64(message, field));
    case FD::CPPTYPE_UINT64: return qulonglong(r->GetUInt64(message, field));
    case FD::CPPTYPE_INT32: return int(r->GetInt32(message, field));
    case FD::CPPTYPE_UINT32: return uint(r->GetUInt32(message, field));
    case FD::CPPTYPE_BOOL: return r->GetBool(message, field);
    case FD::CPPTYPE_ENUM: return r->GetEnumValue(message, field);
    case FD::CPPTYPE_STRING: {
        const std::string s = r->GetString(message, field);
        if (field->type() == FD::TYPE_BYTES)
            return bytesToList(s);
        return textUpToNul(s);
    }
    case FD::CPPTYPE_MESSAGE:
        // Groups share the message C++ type but read as an invalid QVariant.
        if (isGroup(field))
            return {};
        return messageToVariantHash(r->GetMessage(message, field));
    }
    return {};
}

QVariant getElement(const gp::Message& message, const FD* field, int index)
{
    if (!field || !field->is_repeated() || field->containing_type() != message.GetDescriptor())
        return {};
    if (index < 0 || index >= fieldSize(message, field))
        return {};
    const gp::Reflection* r = message.GetReflection();
    switch (field->cpp_type()) {
    case FD::CPPTYPE_DOUBLE: return r->GetRepeatedDouble(message, field, index);
    case FD::CPPTYPE_FLOAT: return r->GetRepeatedFloat(message, field, index);
    case FD::CPPTYPE_INT64: return qlonglong(r->GetRepeatedInt64(message, field, index));
    case FD::CPPTYPE_UINT64: return qulonglong(r->GetRepeatedUInt64(message, field, index));
    case FD::CPPTYPE_INT32: return int(r->GetRepeatedInt32(message, field, index));
    case FD::CPPTYPE_UINT32: return uint(r->GetRepeatedUInt32(message, field, index));
    case FD::CPPTYPE_BOOL: return r->GetRepeatedBool(message, field, index);
    case FD::CPPTYPE_ENUM: return r->GetRepeatedEnumValue(message, field, index);
    case FD::CPPTYPE_STRING:
        // Elements of a repeated bytes field read as invalid, so get returns a list of the right
        // length with invalid entries; setElement leaves such elements unchanged.
        if (field->type() == FD::TYPE_BYTES)
            return {};
        return textUpToNul(r->GetRepeatedString(message, field, index));
    case FD::CPPTYPE_MESSAGE:
        if (isGroup(field))
            return {};
        return messageToVariantHash(r->GetRepeatedMessage(message, field, index));
    }
    return {};
}

// Conversion is left to QVariant, so a value that does not convert is stored as 0, false or empty
// text: "abc" written to an int32 field gives 0. Repeated and message fields are left as they are.
void set(gp::Message* message, const FD* field, const QVariant& value)
{
    if (!message || !field || field->is_repeated() || field->containing_type() != message->GetDescriptor())
        return;
    const gp::Reflection* r = message->GetReflection();
    switch (field->cpp_type()) {
    case FD::CPPTYPE_DOUBLE: r->SetDouble(message, field, value.toDouble()); break;
    case FD::CPPTYPE_FLOAT: r->SetFloat(message, field, value.toFloat()); break;
    case FD::CPPTYPE_INT64: r->SetInt64(message, field, value.toLongLong()); break;
    case FD::CPPTYPE_UINT64: r->SetUInt64(message, field, value.toULongLong()); break;
    case FD::CPPTYPE_INT32: r->SetInt32(message, field, value.toInt()); break;
    case FD::CPPTYPE_UINT32: r->SetUInt32(message, field, value.toUInt()); break;
    case FD::CPPTYPE_BOOL: r->SetBool(message, field, value.toBool()); break;
    // Enums are written by number; a name passed as text would convert to 0.
    case FD::CPPTYPE_ENUM: r->SetEnumValue(message, field, value.toInt()); break;
    case FD::CPPTYPE_STRING:
        if (field->type() == FD::TYPE_BYTES)
            r->SetString(message, field, listToBytes(value));
        else
            r->SetString(message, field, value.toString().toStdString());
        break;
    case FD::CPPTYPE_MESSAGE: break;
    }
}

void setElement(gp::Message* message, const FD* field, const QVariant& value, int index)
{
    if (!message || !field || !field->is_repeated() || field->containing_type() != message->GetDescriptor())
        return;
    // Replaces existing elements only: an index equal to the size is ignored and does not append.
    if (index < 0 || index >= fieldSize(*message, field))
        return;
    const gp::Reflection* r = message->GetReflection();
    switch (field->cpp_type()) {
    case FD::CPPTYPE_DOUBLE: r->SetRepeatedDouble(message, field, index, value.toDouble()); break;
    case FD::CPPTYPE_FLOAT: r->SetRepeatedFloat(message, field, index, value.toFloat()); break;
    case FD::CPPTYPE_INT64: r->SetRepeatedInt64(message, field, index, value.toLongLong()); break;
    case FD::CPPTYPE_UINT64: r->SetRepeatedUInt64(message, field, index, value.toULongLong()); break;
    case FD::CPPTYPE_INT32: r->SetRepeatedInt32(message, field, index, value.toInt()); break;
    case FD::CPPTYPE_UINT32: r->SetRepeatedUInt32(message, field, index, value.toUInt()); break;
    case FD::CPPTYPE_BOOL: r->SetRepeatedBool(message, field, index, value.toBool()); break;
    case FD::CPPTYPE_ENUM: r->SetRepeatedEnumValue(message, field, index, value.toInt()); break;
    case FD::CPPTYPE_STRING:
        if (field->type() != FD::TYPE_BYTES)
            r->SetRepeatedString(message, field, index, value.toString().toStdString());
        break;
    case FD::CPPTYPE_MESSAGE: break;
    }
}

int fieldSize(const gp::Message& message, const FD* field)
{
    // Calling FieldSize on a singular field or one of another type would be fatal in protobuf, so
    // these count as 0.
    if (!field || !field->is_repeated() || field->containing_type() != message.GetDescriptor())
        return 0;
    return message.GetReflection()->FieldSize(message, field);
}

// Compares the texts alone, with no message at hand. For different depths the prefix gives the
// direction and the difference the distance: "a.b" against "a" is Child, "a" against "a.b.c" is
// Grandparent.
int comparePaths(const QString& test, const QString& ref)
{
    const QStringList testParts = test.split(QLatin1Char('.'));
    const QStringList refParts = ref.split(QLatin1Char('.'));
    const qsizetype levelDiff = std::abs(testParts.size() - refParts.size());
    if (levelDiff > 0) {
        if (test.startsWith(ref))
            return levelDiff == 1 ? Child : levelDiff == 2 ? Grandchild : Descendant;
        if (ref.startsWith(test))
            return levelDiff == 1 ? Parent : levelDiff == 2 ? Grandparent : Ancestor;
        return Unrelated;
    }
    const bool testIndexed = testParts.last().contains(QLatin1Char('['));
    const bool refIndexed = refParts.last().contains(QLatin1Char('['));
    // When just one leaf has an index, the element and its whole list count as Same: "a.items[2]"
    // against "a.items". Two different indexes, "a.items[1]" and "a.items[2]", fall through to
    // Sibling.
    if (testIndexed != refIndexed) {
        const QString& indexed = testIndexed ? test : ref;
        const QString& other = testIndexed ? ref : test;
        if (indexed.left(indexed.lastIndexOf(QLatin1Char('['))) == other)
            return Same;
    }
    if (test == ref)
        return Same;
    if (testParts.size() == 1)
        return Sibling;
    if (splitLeaf(test).parent == splitLeaf(ref).parent)
        return Sibling;
    return Unrelated;
}

namespace {

// Replaces the negative indexes of every component but the last by element
// numbers, and of the last one too when lastToo.
QString normalizeComponents(gp::Message* root, const QString& path, bool lastToo)
{
    // Field names cannot contain a minus, so without one there is nothing to replace. Leaving
    // early also avoids resolveStep, which could make absent sub-messages present.
    if (!path.contains(QLatin1Char('-')))
        return path;
    QStringList parts = path.split(QLatin1Char('.'));
    gp::Message* current = root;
    const qsizetype count = lastToo ? parts.size() : parts.size() - 1;
    for (qsizetype i = 0; i < count; ++i) {
        // Components without a negative index are entered too, since the next one has to be
        // resolved inside the right element. Resolving comes before the text is changed.
        const StepResult step = resolveStep(current, parts[i]);
        // One failing step gives back the original path, without the replacements made so far.
        if (!step.message)
            return path;
        current = step.message;
        QString& piece = parts[i];
        const qsizetype minus = piece.indexOf(QLatin1Char('-'));
        if (minus >= 0) {
            const qsizetype close = piece.indexOf(QLatin1Char(']'), minus);
            // Swaps only the number: in "items[-1]" the minus is at 6 and the bracket at 8, so
            // with three elements two characters are replaced and "items[2]" results.
            piece.replace(minus, (close < 0 ? piece.size() : close) - minus, QString::number(step.index));
        }
    }
    return parts.join(QLatin1Char('.'));
}

} // namespace

// The leaf stays out because it may be a scalar, which resolveStep cannot enter: with three items,
// "items[-1].name" becomes "items[2].name".
QString normalizePath(gp::Message* root, const QString& path)
{
    return normalizeComponents(root, path, false);
}

// Here the last component must be a message as well, or the path comes back unchanged.
QString normalizeMessagePath(gp::Message* root, const QString& path)
{
    return normalizeComponents(root, path, true);
}

} // namespace protobufreflection
