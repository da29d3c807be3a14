#pragma once

#include <QHash>
#include <QObject>
#include <QQmlPropertyMap>
#include <QString>
#include <QUrl>
#include <QVariant>

#include "core/PropertyMacros.h"
#include "presenter/shell/SettingsInterface.h"

namespace platform {
class CredentialStore;
}

// \brief The application settings as typed properties, one "settings/" key
// per property, plus free-form "customSetting-" values for the QML front end.
//
// Any change of a persisted property rewrites all of them. The three service
// passwords are kept in the protected credential store under their
// "settings/" key names, never in the plain store.
class SettingsPresenter : public SettingsInterface
{
    Q_OBJECT
    KV_PROPERTY(int, windowCount, 1)
    KV_PROPERTY(QString, locale, {})
    KV_PROPERTY(QString, host, {})
    KV_PROPERTY(QString, username, {})
    KV_PROPERTY(QString, password, {})
    KV_PROPERTY(QString, vehicleId, {})
    KV_PROPERTY(bool, useSSL, false)
    KV_PROPERTY(QString, voiceHost, {})
    KV_PROPERTY(QString, voiceUsername, {})
    KV_PROPERTY(QString, voicePassword, {})
    KV_PROPERTY(int, voicePttKeyCode, Qt::Key_F1)
    KV_PROPERTY(bool, pushToTalkMode, true)
    KV_PROPERTY(bool, voiceUseSSL, true)
    KV_PROPERTY(int, voicePriority, 1)
    KV_PROPERTY(QString, textHost, {})
    KV_PROPERTY(QString, textDisplayName, {})
    KV_PROPERTY(QString, textUsername, {})
    KV_PROPERTY(QString, textPassword, {})
    KV_PROPERTY(bool, textUseSSL, true)
    KV_PROPERTY(bool, liveDrawerClosed, false)
    KV_PROPERTY(double, liveDrawerWidth, 350)
    KV_PROPERTY(double, liveValuesListHeight, 400)
    KV_PROPERTY(QString, windowType0, QStringLiteral("grid"))
    KV_PROPERTY(QString, windowType1, QStringLiteral("plots"))
    KV_PROPERTY(QString, windowType2, QStringLiteral("plots"))
    KV_PROPERTY(QString, windowType3, QStringLiteral("plots"))
    KV_PROPERTY(QString, trackMapGeoJsonFilePath, {})
    KV_PROPERTY(QString, gpxFilePath, {})
    KV_PROPERTY(bool, connectGpxWaypoints, true)
    KV_PROPERTY(QQmlPropertyMap*, custom, nullptr)

public:
    // The store defaults to the platform's protected credential store.
    explicit SettingsPresenter(platform::CredentialStore* credentials = nullptr);

    // True for the keys whose values live in the credential store. Both
    // checks take every spelling the settings store folds onto a key, in any
    // case; the import takes only keys spelt as the store keeps them.
    [[nodiscard]] static bool isSecretKey(const QString& key);
    // True for the installation's values (package keys, crash-report
    // endpoint and token), which no settings export or import carries.
    [[nodiscard]] static bool isInstallationKey(const QString& key);

signals:
    void propertyChanged();
    void propertyWritten(QString name);

public slots:
    QVariant read(QString key);
    void write(QString key, QVariant value);
    void writeFile(QUrl filename, QString data);
    QString readFile(QUrl filename);

    void exportSettingsToFile(QUrl filename) override;
    void importSettingsFromFile(QUrl filename) override;
    QString exportSettingsToString() override;
    void importSettingsFromString(QString settings) override;

private:
    void loadSettings();
    void assignPersistedProperties();
    void updateCustomMap();
    void saveSettings();
    QList<QMetaProperty> persistedProperties() const;

    platform::CredentialStore& m_credentials;
    // Secrets as last filed in the credential store, so a save touches the
    // store only for a password that changed.
    QHash<QString, QString> m_filedSecrets;
    bool m_reloading = false;
};
