/*
 * Holds the user's settings as Qt properties and stores them whenever one changes. Ordinary
 * properties go to QSettings, the secret ones to the credential store, and free-form custom values
 * go to QSettings under their own prefix, with a property map that mirrors them. Loading assigns
 * the properties first and connects the saving afterwards. Export and import exchange the plain
 * store as JSON text; an import writes to the stores and then reloads the properties with saving
 * suspended.
 */
#include "SettingsPresenter.h"

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMetaProperty>
#include <QSettings>
#include <QtDebug>

#include <algorithm>

#include "core/SettingsKey.h"
#include "platform/CredentialStore.h"
#include "service/configpackage/ConfigPackageKeys.h"
#include "service/crashreport/CrashReporter.h"

namespace {

const QString kSettingsPrefix = QStringLiteral("settings/");
const QString kCustomPrefix = QStringLiteral("customSetting-");
// Full keys, prefix included, as settingsKey builds them. A property whose key is not matched by
// this list is saved in the plain store, so a new secret property needs an entry here.
const QStringList kSecretKeys{QStringLiteral("settings/password"), QStringLiteral("settings/voicePassword"),
                              QStringLiteral("settings/textPassword")};

QString settingsKey(const QMetaProperty& property)
{
    return kSettingsPrefix + QLatin1String(property.name());
}

// Text stored by the native store turns back into the value it was.
QVariant customValue(const QVariant& stored)
{
    // Numbers are tried first: "12.5" becomes 12.5. "true" fails that conversion and becomes a
    // bool, and any other text is returned unchanged.
    bool isNumber = false;
    const double number = stored.toDouble(&isNumber);
    if (isNumber)
        return number;
    if (stored.typeId() == QMetaType::QString) {
        const QString text = stored.toString();
        if (text == QLatin1String("true"))
            return true;
        if (text == QLatin1String("false"))
            return false;
    }
    return stored;
}

} // namespace

SettingsPresenter::SettingsPresenter(platform::CredentialStore* credentials)
    : m_credentials(credentials ? *credentials : platform::systemCredentialStore())
{
    loadSettings();
}

bool SettingsPresenter::isSecretKey(const QString& key)
{
    return std::any_of(kSecretKeys.cbegin(), kSecretKeys.cend(),
                       [&key](const QString& secret) { return settingskey::names(key, secret); });
}

bool SettingsPresenter::isInstallationKey(const QString& key)
{
    return ConfigPackageKeys::isKeySetting(key) || CrashReporter::isSettingKey(key);
}

QList<QMetaProperty> SettingsPresenter::persistedProperties() const
{
    QList<QMetaProperty> properties;
    const QMetaObject* mo = &staticMetaObject;
    // Starting at the offset leaves out the properties inherited from QObject, such as objectName.
    // The custom map is left out as well, since its values are stored under keys of their own.
    for (int i = mo->propertyOffset(); i < mo->propertyCount(); ++i) {
        const QMetaProperty property = mo->property(i);
        if (qstrcmp(property.name(), "custom") != 0)
            properties.append(property);
    }
    return properties;
}

void SettingsPresenter::loadSettings()
{
    // Comes before the connections, so that assigning the stored values does not start a save for
    // each of them.
    assignPersistedProperties();

    const QMetaMethod changed = QMetaMethod::fromSignal(&SettingsPresenter::propertyChanged);
    // Every property's own change signal is forwarded to propertyChanged, so the single connection
    // below covers them all. This needs each persisted property to have a notify signal.
    for (const QMetaProperty& property : persistedProperties())
        connect(this, property.notifySignal(), this, changed);

    updateCustomMap();
    connect(this, &SettingsPresenter::propertyChanged, this, &SettingsPresenter::saveSettings);
}

void SettingsPresenter::assignPersistedProperties()
{
    QSettings settings;
    for (const QMetaProperty& property : persistedProperties()) {
        const QString key = settingsKey(property);
        if (isSecretKey(key)) {
            std::optional<QString> secret = m_credentials.read(key);
            // No record differs from an empty one here: only when the store has none is the plain
            // value taken over. It is removed once the write reports success; otherwise it stays
            // for the next load to try again.
            if (!secret && settings.contains(key)) {
                // Written in the clear by an earlier version: move it.
                secret = settings.value(key).toString();
                if (m_credentials.write(key, *secret))
                    settings.remove(key);
            }
            // Remembered as already filed, so the next save does not write an unchanged secret
            // again.
            m_filedSecrets.insert(key, secret.value_or(QString()));
            if (secret)
                property.write(this, *secret);
            continue;
        }
        // A key that is absent leaves the property as it is: its default at the start, its current
        // value on a reload.
        if (settings.contains(key))
            property.write(this, settings.value(key));
    }
}

void SettingsPresenter::updateCustomMap()
{
    // The map is made once and refilled afterwards, so whoever holds a pointer to it sees the new
    // values. Refilling adds and overwrites entries but removes none.
    QQmlPropertyMap* map = m_custom ? m_custom : new QQmlPropertyMap(this);
    QSettings settings;
    const QStringList keys = settings.childKeys();
    for (const QString& key : keys) {
        // The prefix is cut off for the map: "customSetting-foo" appears there as "foo".
        if (key.startsWith(kCustomPrefix))
            map->insert(key.mid(kCustomPrefix.size()), customValue(settings.value(key)));
    }
    set_custom(map);
}

void SettingsPresenter::saveSettings()
{
    // During a reload each assigned property emits its change signal. Saving at that moment would
    // write the old values of the properties not yet reloaded over the imported ones.
    if (m_reloading)
        return;
    QSettings settings;
    for (const QMetaProperty& property : persistedProperties()) {
        const QString key = settingsKey(property);
        const QVariant value = property.read(this);
        if (!isSecretKey(key)) {
            settings.setValue(key, value);
            continue;
        }
        const QString secret = value.toString();
        // Any change saves all properties, so without this test every ordinary setting change
        // would also rewrite the secrets.
        if (m_filedSecrets.value(key) == secret)
            continue;
        // An empty secret is kept as no record at all.
        if (secret.isEmpty())
            m_credentials.remove(key);
        else
            m_credentials.write(key, secret);
        m_filedSecrets.insert(key, secret);
    }
}

QVariant SettingsPresenter::read(QString key)
{
    // Reads the store directly, without the conversion by customValue that the map's entries go
    // through when loaded.
    return QSettings().value(kCustomPrefix + key);
}

void SettingsPresenter::write(QString key, QVariant value)
{
    QSettings().setValue(kCustomPrefix + key, value);
    // Keeps the map in step with the store, so its readers see the value without a reload.
    if (m_custom)
        m_custom->insert(key, value);
    emit propertyWritten(key);
}

void SettingsPresenter::writeFile(QUrl filename, QString data)
{
    QFile file(filename.toLocalFile());
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        qWarning() << "Failed to open file for writing:" << filename;
        return;
    }
    // The stream writes a length and UTF-16 data, not plain text, so such a file is meant to be
    // read back by readFile. The settings export below writes ordinary UTF-8 instead.
    QDataStream stream(&file);
    stream << data;
}

QString SettingsPresenter::readFile(QUrl filename)
{
    QFile file(filename.toLocalFile());
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning() << "Failed to open file for reading:" << filename;
        return {};
    }
    QDataStream stream(&file);
    QString data;
    stream >> data;
    return data;
}

void SettingsPresenter::exportSettingsToFile(QUrl filename)
{
    QFile file(filename.toLocalFile());
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        qWarning() << "Failed to open file for writing:" << filename;
        return;
    }
    file.write(exportSettingsToString().toUtf8());
}

void SettingsPresenter::importSettingsFromFile(QUrl filename)
{
    QFile file(filename.toLocalFile());
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning() << "Failed to open file for reading:" << filename;
        return;
    }
    importSettingsFromString(QString::fromUtf8(file.readAll()));
}

QString SettingsPresenter::exportSettingsToString()
{
    QSettings settings;
    const QString home = QDir::homePath();
    QJsonObject object;
    const QStringList keys = settings.allKeys();
    for (const QString& key : keys) {
        if (key.startsWith(QLatin1String("window")) || isSecretKey(key) || isInstallationKey(key))
            continue;
        const QString text = settings.value(key).toString();
        // A value holding the home folder's path would mean nothing for another user: with the
        // home "/home/user", a value "/home/user/logs" is left out and "/var/logs" is exported.
        if (text.contains(home))
            continue;
        object.insert(key, text);
    }
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Indented));
}

void SettingsPresenter::importSettingsFromString(QString text)
{
    // Text that is not a JSON object gives an empty one, so nothing is imported, though the reload
    // below still runs.
    const QJsonObject object = QJsonDocument::fromJson(text.toUtf8()).object();
    {
        // The block ends this object, which writes out pending changes, before the reload opens a
        // QSettings of its own.
        QSettings settings;
        for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
            const QString value = it.value().toString();
            // Only keys spelt as the store keeps them: another spelling of a
            // key would slip past the checks below.
            if (!settingskey::isPlain(it.key())) {
                qWarning() << "Settings import: ignoring the key" << it.key();
                continue;
            }
            // The installation's keys never travel with the other settings.
            if (isInstallationKey(it.key()))
                continue;
            if (isSecretKey(it.key())) {
                // isSecretKey does not compare by plain equality, so a key it matches must also be
                // in the list exactly as written to be filed; any other match is dropped.
                if (!kSecretKeys.contains(it.key())) {
                    qWarning() << "Settings import: ignoring the key" << it.key();
                    continue;
                }
                // Never into the plain store; the reload below picks it up.
                if (value.isEmpty())
                    m_credentials.remove(it.key());
                else
                    m_credentials.write(it.key(), value);
                m_filedSecrets.insert(it.key(), value);
                continue;
            }
            // The export turns every value into text. Booleans are restored here, while numbers
            // stay text and are converted when the property is written.
            if (value == QLatin1String("true"))
                settings.setValue(it.key(), true);
            else if (value == QLatin1String("false"))
                settings.setValue(it.key(), false);
            else
                settings.setValue(it.key(), value);
        }
    }
    // Only saving is suspended: propertyChanged is still emitted, so the other listeners learn of
    // the imported values. The map update can follow after the flag is cleared, because the custom
    // property's signal is not forwarded to propertyChanged.
    m_reloading = true;
    assignPersistedProperties();
    m_reloading = false;
    updateCustomMap();
}
