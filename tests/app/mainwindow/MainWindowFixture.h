#pragma once

#include <QCursor>
#include <QGuiApplication>
#include <QQuickItem>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>

#include <memory>

#include "view/KvQuickView.h"
#include "live/LiveDataFilter.h"
#include "live/LiveDataMux.h"
#include "live/LiveDataThrottle.h"
#include "ManualClock.h"
#include "QmlTypes.h"
#include "SavedCredentialsModel.h"
#include "SettingsPresenter.h"
#include "links/TelemetryClient.h"
#include "TelemetryService.h"
#include "WindowManager.h"
#include "Wiring.h"
#include "MenuDriver.h"
#include "constants.pb.h"
#include "messages_vireloop.pb.h"
#include "platform/CredentialStore.h"
#include "presenter/config/ConfigurationPresenter.h"
#include "presenter/live/LiveDataListModel.h"
#include "presenter/live/LiveEventListModel.h"
#include "presenter/live/LiveValueDispatcher.h"
#include "presenter/live/RealtimeChannelData.h"
#include "presenter/live/RealtimeChannelValuesModel.h"
#include "presenter/datalogger/DataLoggerPresenter.h"
#include "service/channels/ChannelManager.h"
#include "service/datalogger/DataLogger.h"

// The objects the start-up builds for the main window, wired as it wires
// them, with a local telemetry service whose address and login are in the
// settings. Change the settings before open() to start the window from them.
struct MainWindowFixture
{
    explicit MainWindowFixture(sim::TelemetryService::Options options = {})
        : service(options)
        , listening(service.listen())
    {
        // The connection a person set up earlier, kept in the settings.
        if (listening) {
            settings.set_host(service.host());
            settings.set_username(options.user);
            settings.set_password(options.password);
        }
        channelManager.setChannelsDatabaseFilePath(QStringLiteral(VIRELOOP_CHANNELS_DB));
        channelManager.loadFixedChannelsFromDatabaseFile();
        config.setBinaryClientConfiguration(std::make_shared<api::VireloopClientConfig>());
        wiring::connectStatusAgingPause(dataLoggerPresenter, liveData, shown, filtered);
        wiring::connectTelemetrySettings(settings, telemetry);
        wiring::connectLiveChainInput(telemetry, {dispatcher, filter, mux, liveEvents, filtered});
        wiring::connectDataLogger(telemetry, dataLogger, mux);
        wiring::connectLiveChainDisplay(mux, throttle, liveData, shown);
        wiring::connectLiveValueMap(shown, values);
    }

    // Opens the first window and waits until it is on screen.
    KvQuickView* open()
    {
        registerQmlTypes();
        parkPointer();
        WindowContext context;
        context.channelManager = &channelManager;
        context.config = &config;
        context.settingsPresenter = &settings;
        context.savedCredentialsModel = &savedCredentials;
        context.telemetryClient = &telemetry;
        context.liveDataListModel = &liveData;
        context.liveEventListModel = &liveEvents;
        context.realtimeChannelData = &shown;
        context.dataLoggerPresenter = &dataLoggerPresenter;
        windows = std::make_unique<WindowManager>(context);
        windows->setWindowCount(1);
        KvQuickView* window = windows->windows().front().get();
        return QTest::qWaitForWindowExposed(window) ? window : nullptr;
    }

    // The X server's own pointer goes to the screen's last pixel, off the
    // window about to open: its enter and move events would otherwise mix
    // with the test's own, at another place.
    static void parkPointer()
    {
        if (QScreen* screen = QGuiApplication::primaryScreen())
            QCursor::setPos(screen, screen->geometry().bottomRight());
    }

    sim::TelemetryService service;
    platform::MemoryCredentialStore credentials;
    SettingsPresenter settings{&credentials};
    // Declared after the settings: the constructor writes the login there.
    bool listening = false;
    SavedCredentialsModel savedCredentials{&credentials};
    ChannelManager channelManager{QString(), QStringLiteral("en")};
    // An empty client layout, as on a first start.
    ConfigurationPresenter config{&channelManager, QStringLiteral("api"), api::EnumReflectionAnchor_descriptor()};
    DataLogger dataLogger{&channelManager};
    DataLoggerPresenter dataLoggerPresenter{&dataLogger, &channelManager};
    LiveValueDispatcher dispatcher;
    // The list's clock is the test's, so channel ages move only when it says.
    vireloop::test::ManualClock clock;
    LiveDataListModel liveData{&channelManager, nullptr, &clock};
    LiveEventListModel liveEvents{&channelManager};
    RealtimeChannelData shown{&channelManager};
    RealtimeChannelData filtered{&channelManager};
    TelemetryClient telemetry;
    LiveDataFilter filter{&channelManager};
    LiveDataMux mux;
    LiveDataThrottle throttle;
    RealtimeChannelValuesModel values{&shown};
    // Last, so the windows go before what their scenes use.
    std::unique_ptr<WindowManager> windows;
};

namespace mainwindow {

// File > Connect, as a person chooses it: the first entry of the first menu.
// True once the telemetry client reports the change of its connection.
inline bool connectFromFileMenu(QQuickWindow* window, QObject* scene, TelemetryClient& telemetry)
{
    using namespace vireloop::test;
    QObject* mainMenu = child(scene, "mainMenu");
    click(window, itemAt(child(mainMenu, "menuBar"), 0));
    QObject* fileMenu = child(mainMenu, "fileMenu");
    if (!QTest::qWaitFor([&] { return fileMenu->property("opened").toBool(); }))
        return false;
    QSignalSpy connected(&telemetry, &TelemetryClient::connectedChanged);
    click(window, itemAt(fileMenu, 0));
    return connected.wait(10000);
}

} // namespace mainwindow
