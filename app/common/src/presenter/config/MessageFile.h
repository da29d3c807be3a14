#pragma once

#include <QString>

#include <memory>

namespace google::protobuf {
class Message;
} // namespace google::protobuf

// Plain binary protobuf files. Loading parses into a fresh message and takes
// it only on success; saving writes beside the file and renames it into
// place, so a failure never truncates the old file.
namespace messagefile {

bool load(const QString& fileName, const std::shared_ptr<google::protobuf::Message>& message);
bool save(const QString& fileName, const std::shared_ptr<google::protobuf::Message>& message);
// load for the start-up: a file that exists but does not parse is renamed
// aside (".damaged-" plus a time stamp) with a warning, and the message stays
// empty. Returns whether the file was loaded.
bool loadOrSetAside(const QString& fileName, const std::shared_ptr<google::protobuf::Message>& message);

} // namespace messagefile
