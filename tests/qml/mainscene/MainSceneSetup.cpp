#include "MainSceneSetup.h"

#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>

#include "QuickTestMain.h"

void MainSceneSetup::publishTo(QQmlContext& context)
{
    context.setContextProperty(QStringLiteral("windowIndex"), QVariant(0));
    context.setContextProperty(QStringLiteral("isBetaBuild"), false);
    publish(context, {"settingsPresenter", "savedCredentialsModel", "telemetryClient"});

    // One set of stand-ins per engine, owned by it.
    QQmlEngine* owner = context.engine();
    QQmlComponent component(owner, QUrl(QStringLiteral("qrc:/tests/mainscene/StandIns.qml")));
    QObject* standIns = component.create();
    if (!standIns) {
        qWarning() << component.errorString();
        return;
    }
    standIns->setParent(owner);
    context.setContextProperty(QStringLiteral("standIns"), standIns);
    for (const char* name : {"voiceClient", "textClient", "dataLoggerPresenter", "liveDataListModel",
                             "liveEventListModel", "channelManager", "screenMousePosition"})
        context.setContextProperty(QString::fromLatin1(name), standIns->property(name).value<QObject*>());
}

VIRELOOP_QUICK_TEST_MAIN("mainscene", MainSceneSetup)
