#pragma once

#include <QString>

// Settings keys as the settings store reads them. QSettings turns "\" into
// "/" and drops empty groups, so "/a/b", "a//b", "a/b/" and "a\b" all name
// the key "a/b"; every check on a key compares this form.
namespace settingskey {

// The key as the store keeps it.
[[nodiscard]] QString normalized(const QString& key);

// True for a non-empty key already written in that form.
[[nodiscard]] bool isPlain(const QString& key);

// True when the key names the same stored key as `name` (a plain key). Case
// is ignored, as some settings stores do.
[[nodiscard]] bool names(const QString& key, const QString& name);

} // namespace settingskey
