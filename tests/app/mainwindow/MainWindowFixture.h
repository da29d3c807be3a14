#pragma once

#include <QQuickItem>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include "Composition.h"
#include "FakeVoiceAudio.h"
#include "ManualClock.h"
#include "MenuDriver.h"
#include "TelemetryService.h"
#include "messages_vireloop.pb.h"
#include "platform/CredentialStore.h"
#include "view/KvQuickView.h"

// The program's composition for the main window, with a local telemetry
// service whose address and login are in the settings, a private data folder,
// secrets in memory and the test's clock for channel ages. Change the
// settings before open() to start the window from them.
struct MainWindowFixture
{
    explicit MainWindowFixture(sim::TelemetryService::Options options = {})
        : service(options)
        , listening(service.listen())
        , program(compositionOptions(options))
    {}

    // Opens the first window and waits until it is on screen.
    KvQuickView* open()
    {
        vireloop::test::parkPointer();
        program.windows.setWindowCount(1);
        KvQuickView* window = program.windows.windows().front().get();
        return QTest::qWaitForWindowExposed(window) ? window : nullptr;
    }

    sim::TelemetryService service;
    bool listening = false;
    platform::MemoryCredentialStore credentials;
    // The list's clock is the test's, so channel ages move only when it says.
    vireloop::test::ManualClock clock;
    vireloop::test::FakeVoiceAudio audio;
    QTemporaryDir dataFolder;
    Composition program;
    SettingsPresenter& settings = program.settings;
    ChannelManager& channelManager = program.channels;
    // An empty client layout, as on a first start.
    ConfigurationPresenter& config = program.config;
    DataLogger& dataLogger = program.logger;
    DataLoggerPresenter& dataLoggerPresenter = program.loggerPresenter;
    LiveDataListModel& liveData = program.liveData;
    TelemetryClient& telemetry = program.telemetry;

private:
    CompositionOptions compositionOptions(const sim::TelemetryService::Options& serviceOptions)
    {
        CompositionOptions options;
        options.dataFolder = dataFolder.path();
        options.channelsDatabase = QStringLiteral(VIRELOOP_CHANNELS_DB);
        options.credentials = &credentials;
        options.liveClock = &clock;
        options.voiceAudio = &audio;
        // The connection a person set up earlier, kept in the settings.
        options.presetSettings = [this, serviceOptions](SettingsPresenter& s) {
            if (!listening)
                return;
            s.set_host(service.host());
            s.set_username(serviceOptions.user);
            s.set_password(serviceOptions.password);
        };
        return options;
    }
};

namespace mainwindow {

// File > Connect, as a person chooses it: the first entry of the first menu.
// True once the telemetry client reports the change of its connection.
inline bool connectFromFileMenu(QQuickWindow* window, QObject* scene, TelemetryClient& telemetry)
{
    using namespace vireloop::test;
    QObject* fileMenu = openMenu(window, child(scene, "mainMenu"), 0, "fileMenu");
    if (!fileMenu)
        return false;
    QSignalSpy connected(&telemetry, &TelemetryClient::connectedChanged);
    click(window, itemAt(fileMenu, 0));
    return connected.wait(10000);
}

// View > Type > text, as a person chooses a page for the window. True once
// the menu has closed on it.
inline bool chooseViewType(QQuickWindow* window, QObject* scene, const QString& text)
{
    return vireloop::test::chooseInSubmenu(window, vireloop::test::child(scene, "mainMenu"), 2, "viewMenu",
                                           QStringLiteral("Type"), text);
}

} // namespace mainwindow
