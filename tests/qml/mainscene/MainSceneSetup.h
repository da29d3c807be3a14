#pragma once

#include <QObject>

#include <memory>

class QQmlEngine;
class SavedCredentialsModel;
class SettingsPresenter;
class TelemetryClient;

namespace platform {
class MemoryCredentialStore;
}

// Registers the application's QML types and gives every test engine the
// context objects of a window: the real settings, saved logins and telemetry
// client, and the QML stand-ins of StandIns.qml for the rest.
class MainSceneSetup : public QObject
{
    Q_OBJECT

public:
    MainSceneSetup();
    ~MainSceneSetup() override;

public slots:
    void applicationAvailable();
    void qmlEngineAvailable(QQmlEngine* engine);

private:
    std::unique_ptr<platform::MemoryCredentialStore> m_credentials;
    std::unique_ptr<SettingsPresenter> m_settings;
    std::unique_ptr<SavedCredentialsModel> m_savedCredentials;
    std::unique_ptr<TelemetryClient> m_telemetry;
};
