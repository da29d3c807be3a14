#pragma once

#include <QString>

namespace platform {

// Names the calling thread for debuggers and process lists (at most 15 bytes
// survive on Linux).
void setCurrentThreadName(const QString& name);

// The login name of the user running the program.
[[nodiscard]] QString userName();

} // namespace platform
