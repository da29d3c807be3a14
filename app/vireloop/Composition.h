#pragma once

#include <QLocale>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

#include "SavedCredentialsModel.h"
#include "SettingsPresenter.h"
#include "WindowManager.h"
#include "links/PttKeyEventFilter.h"
#include "links/TelemetryClient.h"
#include "links/TextClient.h"
#include "links/VoiceClient.h"
#include "live/LiveDataFilter.h"
#include "live/LiveDataMux.h"
#include "live/LiveDataThrottle.h"
#include "presenter/channels/ChannelCatalogue.h"
#include "presenter/channels/ChannelPreferencesPresenter.h"
#include "presenter/config/ConfigurationPresenter.h"
#include "presenter/datalogger/DataLoggerPresenter.h"
#include "presenter/live/LiveDataListModel.h"
#include "presenter/live/LiveEventListModel.h"
#include "presenter/live/LiveValueDispatcher.h"
#include "presenter/live/RealtimeChannelData.h"
#include "presenter/live/RealtimeChannelValuesModel.h"
#include "presenter/shell/AccessPresenter.h"
#include "presenter/shell/CursorPositionProvider.h"
#include "presenter/shell/HelpPresenter.h"
#include "service/datalogger/DataLogger.h"
#include "view/TranslationLoader.h"

class Clock;
class VoiceAudio;

namespace platform {
class CredentialStore;
}

// What the program and the programs that stand in for it (end-to-end tests,
// the soak tool) pass to the composition. Empty or null members take the
// program's own choice.
struct CompositionOptions
{
    // The application data folder: "client.bin" is read from it at the start
    // and every change of the client layout is written back.
    QString dataFolder;
    // The folder of the shipped channel database, copied into the data
    // folder unless the user has a copy; empty: none.
    QString executableFolder;
    // The channel database; empty: the user's copy in the data folder.
    QString channelsDatabase;
    // The folder of the translation files; empty: the loader's own.
    QString translationsFolder;
    // The store of the settings' and saved logins' secrets; null: the protected store.
    platform::CredentialStore* credentials = nullptr;
    // The clock of the live list's channel ages; null: the system clock.
    const Clock* liveClock = nullptr;
    // The voice client's capture and playback; null: the sound devices.
    VoiceAudio* voiceAudio = nullptr;
    // Runs on the settings before any other object reads them.
    std::function<void(SettingsPresenter&)> presetSettings;
    // The locale the system reports, and the one asked for on the command line.
    QLocale systemLocale;
    std::optional<QLocale> argumentLocale;
};

// \brief The program's long-lived objects, built and joined in one place.
// The windows are made but none is opened: the caller opens as many as it
// needs through `windows.setWindowCount`. Needs the application object.
class Composition
{
public:
    explicit Composition(CompositionOptions options);
    ~Composition();
    Composition(const Composition&) = delete;
    Composition& operator=(const Composition&) = delete;

private:
    CompositionOptions m_options;
    std::unique_ptr<VoiceAudio> m_ownVoiceAudio;

public:
    SettingsPresenter settings;
    SavedCredentialsModel savedCredentials;
    TranslationLoader translations;
    ChannelCatalogue channels;
    ConfigurationPresenter config;
    DataLogger logger;
    DataLoggerPresenter loggerPresenter;
    LiveValueDispatcher dispatcher;
    LiveDataListModel liveData;
    LiveEventListModel liveEvents;
    // The published store (the live chain's output) and the unpublished one
    // of filtered values.
    RealtimeChannelData shown;
    RealtimeChannelData filtered;
    ChannelPreferencesPresenter channelPreferences;
    TelemetryClient telemetry;
    VoiceClient voice;
    TextClient text;
    LiveDataFilter filter;
    LiveDataMux mux;
    LiveDataThrottle throttle;
    RealtimeChannelValuesModel values;
    AccessPresenter access;
    CursorPositionProvider cursor;
    HelpPresenter help;
    PttKeyEventFilter pttKeys;
    // Last, so the windows go before what their scenes use.
    WindowManager windows;

private:
    [[nodiscard]] WindowContext windowContext();
};
