#pragma once

#include "ConfigPackageCodec.h"

#include <QString>

// The two 32-character keys of the configuration package codec. They are
// settings of their own group: read from the settings store on every use,
// falling back to the built-in default (with a warning) when a stored value is
// not exactly 32 ASCII characters. The settings export and import leave the
// group out (isKeySetting).
class ConfigPackageKeys
{
public:
    static const QString cipherKeySetting; // "configPackage/cipherKey"
    static const QString tagKeySetting; // "configPackage/tagKey"

    // The defaults: the only place where the key texts are written down.
    [[nodiscard]] static QString defaultCipherKey();
    [[nodiscard]] static QString defaultTagKey();

    // True for the settings keys above, in any spelling the settings store
    // folds onto them; they must never travel with the other settings.
    [[nodiscard]] static bool isKeySetting(const QString& settingsKey);

    // The keys in force, for the codec.
    [[nodiscard]] static configcodec::Keys current();

    // A key text is usable when it holds exactly 32 ASCII characters.
    [[nodiscard]] static bool isValidKeyText(const QString& text);
};
