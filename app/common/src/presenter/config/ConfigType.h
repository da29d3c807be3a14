#pragma once

#include <QObject>

// The four configuration documents. ConfigurationPresenter re-exposes the
// type and its values (ConfigurationPresenter::Client in C++, and
// ConfigurationPresenter.Client in QML).
namespace ConfigTypes {
Q_NAMESPACE

enum ConfigType {
    Volatile = 0,
    Function = 1,
    Device = 2,
    Client = 3,
};
Q_ENUM_NS(ConfigType)

} // namespace ConfigTypes
