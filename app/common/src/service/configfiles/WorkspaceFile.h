#pragma once

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>

namespace google::protobuf {
class Message;
} // namespace google::protobuf

// Workspace files: the client layout document as plain binary protobuf. A
// document type may declare a string field "preferences" (the settings
// export) and a bytes field "channelPreferencesDb" (the preference database
// file); other types carry the layout alone.
namespace workspacefile {

struct Contents
{
    std::unique_ptr<google::protobuf::Message> document;
    // Set when the document type has the field, even if the file left it empty.
    std::optional<QString> preferences;
    std::optional<QByteArray> channelPreferencesDb;
};

// Parses the whole file into a fresh message of the prototype's type;
// nothing when the bytes are not such a message.
[[nodiscard]] std::optional<Contents> parse(const QByteArray& bytes, const google::protobuf::Message& prototype);

// Sets the optional fields that the document's type has.
void fill(google::protobuf::Message& document, const QString& preferences, const QByteArray& channelPreferencesDb);

// The settings export text without the keys that say where the program
// connects and what it logs in with (hosts, user names, passwords, TLS and
// saved logins), compared as the settings store compares keys, and without
// keys not spelt as the store keeps them. Text that is not a JSON object
// gives an empty object.
[[nodiscard]] QString withoutConnectionKeys(const QString& settingsJson);
[[nodiscard]] bool isConnectionKey(const QString& key);

} // namespace workspacefile
