#pragma once

#include <QObject>
#include <QStringList>
#include <QVariantList>

class QQmlEngine;
class LogDownloadPresenter;
class RecordingConfig;
class StandInChannelManager;

// Registers the "Korvan" stand-ins, publishes the stand-in context objects and
// collects every warning logged while a test runs.
class QmlTestSetup : public QObject
{
    Q_OBJECT

public:
    QmlTestSetup();
    ~QmlTestSetup() override;

    // Every .qml file of the module and scene trees: objects with the keys
    // url, module (import name), singleton (type name, empty for others) and
    // required (the root's required properties with an empty value each).
    Q_INVOKABLE QVariantList qmlFiles() const;
    // The warnings logged since the last call.
    Q_INVOKABLE QStringList takeWarnings();

public slots:
    void applicationAvailable();
    void qmlEngineAvailable(QQmlEngine* engine);

private:
    RecordingConfig* m_config = nullptr;
    StandInChannelManager* m_channelManager = nullptr;
    LogDownloadPresenter* m_logDownload = nullptr;
};
