/*
 * Supplies the codec's two keys from the settings store, each falling back to its built-in default
 * on its own. current() reads both texts through keyFromSettings, which returns exactly 32 bytes
 * either way, and copies them into fixed arrays. Nothing is cached, so a changed setting takes
 * effect at the next call.
 */
#include "ConfigPackageKeys.h"

#include <QSettings>
#include <QtDebug>

#include <algorithm>

#include "core/SettingsKey.h"

const QString ConfigPackageKeys::cipherKeySetting = QStringLiteral("configPackage/cipherKey");
const QString ConfigPackageKeys::tagKeySetting = QStringLiteral("configPackage/tagKey");

namespace {

constexpr int kKeyLength = 32;

QByteArray keyFromSettings(QSettings& settings, const QString& name, const QString& fallback)
{
    const QVariant stored = settings.value(name);
    // A setting that was never stored is the normal case and takes the default without a warning.
    if (!stored.isValid())
        return fallback.toLatin1();
    const QString text = stored.toString();
    if (!ConfigPackageKeys::isValidKeyText(text)) {
        // Logs the name of the setting only, never the key text.
        qWarning() << "Invalid configuration package key setting" << name << "- using the default";
        return fallback.toLatin1();
    }
    return text.toLatin1();
}

} // namespace

QString ConfigPackageKeys::defaultCipherKey()
{
    // Must stay 32 ASCII characters, since the fallback is not validated. Changing one of the
    // first 16 makes packages written with the old text decrypt to other bytes although their tag
    // still matches.
    return QStringLiteral("k7Vq2RmZ8xLw4TpN6cYb1HsJ9dFg3UeA");
}

QString ConfigPackageKeys::defaultTagKey()
{
    return QStringLiteral("Qm5Ws8Zk2Nv7Lx4Rb9Tc1Yh6Jd3Pf0Gu");
}

bool ConfigPackageKeys::isKeySetting(const QString& settingsKey)
{
    return settingskey::names(settingsKey, cipherKeySetting) || settingskey::names(settingsKey, tagKeySetting);
}

bool ConfigPackageKeys::isValidKeyText(const QString& text)
{
    return text.size() == kKeyLength
        && std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 0x80; });
}

configcodec::Keys ConfigPackageKeys::current()
{
    QSettings settings(QStringLiteral("Korvan"), QStringLiteral("Vireloop"));
    const QByteArray cipher = keyFromSettings(settings, cipherKeySetting, defaultCipherKey());
    const QByteArray tag = keyFromSettings(settings, tagKeySetting, defaultTagKey());
    configcodec::Keys keys;
    // copy_n does not look at the source length; it relies on the 32 bytes from keyFromSettings.
    // Only the first 16 characters of the cipher text are used.
    std::copy_n(cipher.constData(), keys.cipher.size(), keys.cipher.begin());
    std::copy_n(tag.constData(), keys.tag.size(), keys.tag.begin());
    return keys;
}
