#pragma once

#include <QObject>
#include <QPointer>
#include <QVariantMap>

#include <memory>

class ChannelManager;
class ConfigurationPresenter;
class DataLogger;
class DataLoggerPresenter;
class QQmlEngine;
class SettingsPresenter;

namespace platform {
class MemoryCredentialStore;
}

// Gives each test engine a window's context objects for the logging pages:
// "config" (real presenter, empty client layout), "channelManager" (a tiny
// catalogue), "dataLoggerPresenter" over a DataLogger the tests feed,
// "settingsPresenter", "windowIndex" 0, and itself as "testSetup".
class LoggingTestSetup : public QObject
{
    Q_OBJECT

public:
    LoggingTestSetup();
    ~LoggingTestSetup() override;

    // Empty documents, an empty logger and no stored selection.
    Q_INVOKABLE void reset();
    // The client layout as the JSON object of its fields that are set.
    Q_INVOKABLE QVariantMap clientDocument() const;
    // Logs one batch of the given channel values (raw id to value).
    Q_INVOKABLE void log(const QVariantMap& values);
    // A new settings store on the same files, as after a restart.
    Q_INVOKABLE void renewSettings();
    // Raw ids of the catalogue's channels by name.
    Q_INVOKABLE QVariantMap channelIds() const;

public slots:
    void applicationAvailable();
    void qmlEngineAvailable(QQmlEngine* engine);

private:
    std::unique_ptr<platform::MemoryCredentialStore> m_credentials;
    std::unique_ptr<SettingsPresenter> m_settings;
    std::unique_ptr<ChannelManager> m_channels;
    std::unique_ptr<ConfigurationPresenter> m_config;
    std::unique_ptr<DataLogger> m_logger;
    std::unique_ptr<DataLoggerPresenter> m_loggerPresenter;
    QPointer<QQmlEngine> m_engine;
    qulonglong m_timestamp = 1000;
};
