/*
 * Builds the long-lived objects, joins them and takes them apart again. The initialiser list
 * creates them; the constructor body then applies the settings preset, chooses the language, loads
 * the client configuration, connects the objects through the wiring functions and registers the
 * QML types. The windows get plain pointers to the other members through a WindowContext, so the
 * destructor deletes the windows while those members are still alive.
 */
#include "Composition.h"

#include <QCoreApplication>
#include <QDir>
#include <QtDebug>

#include "QmlTypes.h"
#include "Startup.h"
#include "Wiring.h"
#include "constants.pb.h"
#include "links/QtVoiceAudio.h"
#include "messages_vireloop.pb.h"
#include "presenter/shell/ProcessPresenter.h"
#include "view/colorpicker/ColorPickerTypes.h"

// Members are built in the order the class declares them, whatever the order written here. A
// QtVoiceAudio is made only when the options bring no voice audio, and it is declared ahead of
// voice, which keeps using it.
Composition::Composition(CompositionOptions options)
    : m_options(std::move(options))
    , m_ownVoiceAudio(m_options.voiceAudio ? nullptr : std::make_unique<QtVoiceAudio>())
    , settings(m_options.credentials)
    , savedCredentials(m_options.credentials)
    , translations(QCoreApplication::instance(), QStringLiteral("vireloop"))
    , channels(QString(), QStringLiteral("en"))
    , config(&channels, QStringLiteral("api"), api::EnumReflectionAnchor_descriptor())
    , logger(&channels)
    , loggerPresenter(&logger, &channels)
    , liveData(&channels, nullptr, m_options.liveClock ? m_options.liveClock : Clock::system())
    , liveEvents(&channels)
    , shown(&channels)
    , filtered(&channels)
    , channelPreferences(&channels)
    , voice(m_options.voiceAudio ? m_options.voiceAudio : m_ownVoiceAudio.get())
    , filter(&channels)
    , values(&shown)
    , help(QStringLiteral(VIRELOOP_DOCUMENTATION_URL))
    , pttKeys(&voice, &settings)
    , windows(windowContext())
{
    // Comes before the locale is resolved and the settings are wired, so both start from the
    // preset values.
    if (m_options.presetSettings)
        m_options.presetSettings(settings);

    if (!m_options.translationsFolder.isEmpty())
        translations.setDirectory(m_options.translationsFolder);
    const QLocale locale = startup::resolveLocale(settings, m_options.systemLocale, m_options.argumentLocale);
    qInfo() << "Using locale" << locale.name();
    translations.load(locale);

    if (!m_options.channelsDatabase.isEmpty())
        channels.setChannelsDatabaseFilePath(m_options.channelsDatabase);
    // Runs at the first event processing below, after the database is in place.
    QMetaObject::invokeMethod(&channels, &ChannelManager::loadFixedChannelsFromDatabaseFile, Qt::QueuedConnection);

    auto clientConfig = std::make_shared<api::VireloopClientConfig>();
    const QString clientConfigPath = QDir(m_options.dataFolder).absoluteFilePath(QStringLiteral("client.bin"));
    ConfigurationPresenter::loadMessageFromFileOrSetAside(clientConfigPath, clientConfig);
    config.setBinaryClientConfiguration(clientConfig);
    // Connected only after the loaded configuration has been handed over, so the load itself is
    // not written back as a change.
    wiring::connectClientConfigWriteBack(config, clientConfigPath);

    if (!m_options.executableFolder.isEmpty())
        startup::prepareDeviceFolder(m_options.dataFolder, m_options.executableFolder);

    wiring::connectStatusAgingPause(loggerPresenter, liveData, shown, filtered);
    wiring::connectTelemetrySettings(settings, telemetry);
    wiring::connectVoiceSettings(settings, voice);
    wiring::connectTextSettings(settings, text);
    wiring::connectLiveChainInput(telemetry, {dispatcher, filter, mux, liveEvents, filtered});
    wiring::connectDataLogger(telemetry, logger, mux);
    wiring::connectLoggerTimeBase(telemetry, logger);
    wiring::connectLiveChainDisplay(mux, throttle, liveData, shown);
    wiring::connectLiveValueMap(shown, values);
    wiring::connectVoiceAudioStart(voice);
    wiring::connectTelemetryToasts(telemetry);
    wiring::connectLogLoadToasts(loggerPresenter);
    wiring::connectVoiceToasts(voice);
    wiring::connectTextToasts(text);
    // On the application object the filter sees the events of every object in the main thread,
    // whichever window they go to.
    QCoreApplication::instance()->installEventFilter(&pttKeys);

    registerColorPickerTypes();
    registerQmlTypes();
    // Delivers the queued channel load from above, so it has run before the window count and the
    // locale are connected.
    QCoreApplication::processEvents();
    wiring::connectWindowCount(settings, windows);
    wiring::connectLocale(settings, translations, channels, windows);
}

Composition::~Composition()
{
    // The application object outlives this one, so the filter is taken out before pttKeys is
    // destroyed.
    QCoreApplication::instance()->removeEventFilter(&pttKeys);
    windows.deleteWindows();
}

WindowContext Composition::windowContext()
{
    // Called while windows, the last member, is being initialised, so each address taken here
    // belongs to a finished object. The context owns none of them.
    WindowContext context;
    context.helpPresenter = &help;
    context.channelManager = &channels;
    context.processPresenter = ProcessPresenter::instance();
    context.channelPreferencesPresenter = &channelPreferences;
    context.settingsPresenter = &settings;
    context.savedCredentialsModel = &savedCredentials;
    context.telemetryClient = &telemetry;
    context.voiceClient = &voice;
    context.textClient = &text;
    context.config = &config;
    context.access = &access;
    context.liveDataListModel = &liveData;
    context.liveEventListModel = &liveEvents;
    context.realtimeChannelData = &shown;
    context.realtimeChannelValuesModel = &values;
    context.dataLoggerPresenter = &loggerPresenter;
    // The same presenter fills two roles: it is passed once as itself and once as the data source
    // of the plots.
    context.dataLoggerDataSource = &loggerPresenter;
    context.screenMousePosition = &cursor;
    return context;
}
