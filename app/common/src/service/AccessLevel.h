#pragma once

#include <QObject>

// The audiences of the user interface and of channels, in ascending privilege.
namespace AccessLevel {
Q_NAMESPACE

enum class Level { All = 0, Dealer = 1, OEM = 2, Developer = 3, Internal = 4 };
Q_ENUM_NS(Level)

} // namespace AccessLevel
