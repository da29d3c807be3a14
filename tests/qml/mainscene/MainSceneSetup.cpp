#include "MainSceneSetup.h"

#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>

#include "QmlTypes.h"
#include "SavedCredentialsModel.h"
#include "SettingsPresenter.h"
#include "links/TelemetryClient.h"
#include "platform/CredentialStore.h"

MainSceneSetup::MainSceneSetup() = default;

MainSceneSetup::~MainSceneSetup() = default;

void MainSceneSetup::applicationAvailable()
{
    m_credentials = std::make_unique<platform::MemoryCredentialStore>();
    m_settings = std::make_unique<SettingsPresenter>(m_credentials.get());
    m_savedCredentials = std::make_unique<SavedCredentialsModel>(m_credentials.get());
    m_telemetry = std::make_unique<TelemetryClient>();
    registerQmlTypes();
}

void MainSceneSetup::qmlEngineAvailable(QQmlEngine* engine)
{
    engine->addImportPath(QStringLiteral("qrc:/modules"));
    QQmlContext* context = engine->rootContext();
    context->setContextProperty(QStringLiteral("windowIndex"), QVariant(0));
    context->setContextProperty(QStringLiteral("isBetaBuild"), false);
    context->setContextProperty(QStringLiteral("settingsPresenter"), m_settings.get());
    context->setContextProperty(QStringLiteral("savedCredentialsModel"), m_savedCredentials.get());
    context->setContextProperty(QStringLiteral("telemetryClient"), m_telemetry.get());

    // One set of stand-ins per engine, owned by it.
    QQmlComponent component(engine, QUrl(QStringLiteral("qrc:/tests/mainscene/StandIns.qml")));
    QObject* standIns = component.create();
    if (!standIns) {
        qWarning() << component.errorString();
        return;
    }
    standIns->setParent(engine);
    context->setContextProperty(QStringLiteral("standIns"), standIns);
    for (const char* name : {"voiceClient", "textClient", "dataLoggerPresenter", "liveDataListModel",
                             "liveEventListModel", "channelManager", "screenMousePosition"})
        context->setContextProperty(QString::fromLatin1(name), standIns->property(name).value<QObject*>());
}
