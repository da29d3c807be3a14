#pragma once

#include <QObject>
#include <QPointer>
#include <QVariantMap>

#include <memory>

class ChannelManager;
class ConfigurationPresenter;
class QQmlEngine;
class RealtimeChannelData;
class SettingsPresenter;

namespace platform {
class MemoryCredentialStore;
}

// Gives each test engine a window's context objects for the grid pages:
// "config" (real presenter, empty client layout and function documents),
// "channelManager" (a tiny catalogue), "realtimeChannelData" (fed by the
// tests) and "settingsPresenter", and itself as "testSetup".
class DataGridTestSetup : public QObject
{
    Q_OBJECT

public:
    DataGridTestSetup();
    ~DataGridTestSetup() override;

    // Empty documents and no stored selection.
    Q_INVOKABLE void reset();
    // The client layout as the JSON object of its fields that are set.
    Q_INVOKABLE QVariantMap clientDocument() const;
    // The function document's bytes, hexadecimal.
    Q_INVOKABLE QString functionDocument() const;
    Q_INVOKABLE void feed(uint channelId, double value);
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
    std::unique_ptr<RealtimeChannelData> m_realtime;
    QPointer<QQmlEngine> m_engine;
    qulonglong m_timestamp = 0;
};
