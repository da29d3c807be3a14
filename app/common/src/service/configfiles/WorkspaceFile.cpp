/*
 * Moves the layout document and its two optional extras between bytes and a protobuf message whose
 * type is known only at run time. parse() and fill() find the extras by field name through
 * reflection, both by way of singularField(), so a type without them still works. The key
 * functions are separate: withoutConnectionKeys() filters settings text, and fill() stores the
 * text it is given without calling it.
 */
#include "WorkspaceFile.h"

#include <google/protobuf/descriptor.h>
#include <google/protobuf/message.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

#include <string>

#include "core/SettingsKey.h"

namespace gp = google::protobuf;

namespace workspacefile {

namespace {

// Must match the field names in the message definition. After a rename there the lookup finds
// nothing, and the field is skipped without an error.
const char* const kPreferences = "preferences";
const char* const kChannelPreferencesDb = "channelPreferencesDb";

// Returns null unless the field exists, is not repeated and has exactly this type. Reflection
// aborts the program when an accessor does not fit its field, so callers use only what this
// returns. The descriptor belongs to protobuf and must not be deleted.
const gp::FieldDescriptor* singularField(const gp::Descriptor* type, const char* name, gp::FieldDescriptor::Type kind)
{
    const gp::FieldDescriptor* field = type->FindFieldByName(name);
    return field && !field->is_repeated() && field->type() == kind ? field : nullptr;
}

} // namespace

std::optional<Contents> parse(const QByteArray& bytes, const gp::Message& prototype)
{
    Contents contents;
    // New() makes an empty message of the prototype's run-time type and hands over ownership; the
    // prototype itself is not changed.
    contents.document.reset(prototype.New());
    if (!contents.document->ParseFromArray(bytes.constData(), static_cast<int>(bytes.size())))
        return std::nullopt;
    const gp::Descriptor* type = contents.document->GetDescriptor();
    const gp::Reflection* reflection = contents.document->GetReflection();
    if (const gp::FieldDescriptor* f = singularField(type, kPreferences, gp::FieldDescriptor::TYPE_STRING))
        contents.preferences = QString::fromStdString(reflection->GetString(*contents.document, f));
    if (const gp::FieldDescriptor* f = singularField(type, kChannelPreferencesDb, gp::FieldDescriptor::TYPE_BYTES)) {
        // Copied by length, so zero bytes inside the database survive.
        const std::string db = reflection->GetString(*contents.document, f);
        contents.channelPreferencesDb = QByteArray(db.data(), static_cast<qsizetype>(db.size()));
    }
    return contents;
}

// Overwrites the fields even with empty values, and leaves the rest of the document as it is.
void fill(gp::Message& document, const QString& preferences, const QByteArray& channelPreferencesDb)
{
    const gp::Descriptor* type = document.GetDescriptor();
    const gp::Reflection* reflection = document.GetReflection();
    if (const gp::FieldDescriptor* f = singularField(type, kPreferences, gp::FieldDescriptor::TYPE_STRING))
        reflection->SetString(&document, f, preferences.toStdString());
    if (const gp::FieldDescriptor* f = singularField(type, kChannelPreferencesDb, gp::FieldDescriptor::TYPE_BYTES))
        reflection->SetString(&document, f, channelPreferencesDb.toStdString());
}

bool isConnectionKey(const QString& key)
{
    static const QStringList keys{
        QStringLiteral("settings/host"),          QStringLiteral("settings/username"),
        QStringLiteral("settings/password"),      QStringLiteral("settings/useSSL"),
        QStringLiteral("settings/voiceHost"),     QStringLiteral("settings/voiceUsername"),
        QStringLiteral("settings/voicePassword"), QStringLiteral("settings/voiceUseSSL"),
        QStringLiteral("settings/textHost"),      QStringLiteral("settings/textUsername"),
        QStringLiteral("settings/textPassword"),  QStringLiteral("settings/textUseSSL"),
    };
    // Case is ignored: some settings stores do.
    const QString normal = settingskey::normalized(key);
    // The list is matched by whole key, so "settings/hostname" is not caught by "settings/host".
    // For credentials the slash belongs to the prefix: "credentials/a" matches and
    // "credentialsOld" does not, and the bare word needs the last test.
    return keys.contains(normal, Qt::CaseInsensitive)
        || normal.startsWith(QStringLiteral("credentials/"), Qt::CaseInsensitive)
        || normal.compare(QStringLiteral("credentials"), Qt::CaseInsensitive) == 0;
}

QString withoutConnectionKeys(const QString& settingsJson)
{
    // A fresh object, not remove(): this Qt's QJsonObject::remove misses keys
    // once an object holds both Latin-1 and wider keys.
    const QJsonObject object = QJsonDocument::fromJson(settingsJson.toUtf8()).object();
    QJsonObject kept;
    for (auto it = object.begin(); it != object.end(); ++it) {
        // Both tests see the key as spelt in the text; isConnectionKey() normalizes its own copy,
        // and a kept key goes out unchanged.
        if (settingskey::isPlain(it.key()) && !isConnectionKey(it.key()))
            kept.insert(it.key(), it.value());
    }
    return QString::fromUtf8(QJsonDocument(kept).toJson(QJsonDocument::Indented));
}

} // namespace workspacefile
