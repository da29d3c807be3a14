#pragma once

#include "service/configpackage/ConfigPackage.h"

#include <QString>

#include <memory>
#include <string>

namespace google::protobuf {
class Message;
} // namespace google::protobuf

// The clipboard and part files: a message of a configuration document as it
// leaves the program and comes back. Both carry the packaged binary form,
// typed by the message (a mime type on the clipboard, a header in the file).
namespace configtransfer {

// Puts `bytes`, the binary form of `message`, on the clipboard.
void copyToClipboard(const google::protobuf::Message& message, const std::string& bytes);
// A fresh message of the type of `prototype` from the clipboard; null, and
// logged, where the clipboard holds none.
[[nodiscard]] std::unique_ptr<google::protobuf::Message> pasteFromClipboard(const google::protobuf::Message& prototype);
// Replaces the clipboard with `document` as JSON; only clears it for null.
void putJsonOnClipboard(const google::protobuf::Message* document);

// Writes `bytes`, the binary form of `message`, as a part file.
bool savePartFile(const QString& fileName, const google::protobuf::Message& message, const std::string& bytes);
// The header and payload of a part file; logged where it cannot be read.
[[nodiscard]] ConfigPackage::HeaderFileResult readPartFile(const QString& fileName);
// The payload of `file` as a fresh message of the type of `prototype`; null,
// and logged, where the file holds another type or does not parse.
[[nodiscard]] std::unique_ptr<google::protobuf::Message> parsePart(const ConfigPackage::HeaderFileResult& file,
                                                                   const google::protobuf::Message& prototype);

} // namespace configtransfer
