#include <QApplication>
#include <QDir>
#include <QLocale>

#include <memory>
#include <optional>

#include "CommandLineParser.h"
#include "live/LiveDataFilter.h"
#include "live/LiveDataMux.h"
#include "live/LiveDataThrottle.h"
#include "QmlTypes.h"
#include "SavedCredentialsModel.h"
#include "SettingsPresenter.h"
#include "Startup.h"
#include "links/PttKeyEventFilter.h"
#include "links/TelemetryClient.h"
#include "links/TextClient.h"
#include "links/VoiceClient.h"
#include "WindowManager.h"
#include "Wiring.h"
#include "constants.pb.h"
#include "messages_vireloop.pb.h"
#include "presenter/channels/ChannelPreferencesPresenter.h"
#include "presenter/shell/AccessPresenter.h"
#include "presenter/config/ConfigurationPresenter.h"
#include "presenter/shell/CursorPositionProvider.h"
#include "presenter/shell/HelpPresenter.h"
#include "presenter/shell/ProcessPresenter.h"
#include "presenter/live/LiveDataListModel.h"
#include "presenter/live/LiveEventListModel.h"
#include "presenter/live/LiveValueDispatcher.h"
#include "presenter/live/RealtimeChannelData.h"
#include "presenter/live/RealtimeChannelValuesModel.h"
#include "presenter/datalogger/DataLoggerPresenter.h"
#include "service/channels/ChannelManager.h"
#include "service/datalogger/DataLogger.h"
#include "view/TranslationLoader.h"
#include "view/colorpicker/ColorPickerTypes.h"

int main(int argc, char** argv)
{
    startup::prepareProcess();
    QApplication app(argc, argv);
    registerColorPickerTypes();
    startup::setIdentity();
    std::unique_ptr<korvan::CommandLineParser> parser = korvan::createCommandLineParser(&app);
    startup::setSurfaceFormat();
    startup::loadFonts();

    const QString dataFolder = startup::prepareDataFolder();
    startup::openLogFile(dataFolder);
    startup::logBanner();
    const QLocale systemLocale = startup::systemLocale();

    SettingsPresenter settingsPresenter;
    SavedCredentialsModel savedCredentialsModel;
    const QLocale locale =
        startup::resolveLocale(settingsPresenter, systemLocale,
                               parser->isLocaleSet() ? std::optional<QLocale>(parser->locale()) : std::nullopt);

    TranslationLoader translationLoader(&app, QStringLiteral("vireloop"));
    qInfo() << "Using locale" << locale.name();
    translationLoader.load(locale);

    ChannelManager channelManager(QString(), QStringLiteral("en"));
    // Runs at the first event processing, after the database is in place.
    QMetaObject::invokeMethod(&channelManager, &ChannelManager::loadFixedChannelsFromDatabaseFile,
                              Qt::QueuedConnection);

    ConfigurationPresenter configurationPresenter(&channelManager, QStringLiteral("api"),
                                                  api::EnumReflectionAnchor_descriptor());
    auto clientConfig = std::make_shared<api::VireloopClientConfig>();
    const QString clientConfigPath = QDir(dataFolder).absoluteFilePath(QStringLiteral("client.bin"));
    ConfigurationPresenter::loadMessageFromFileOrSetAside(clientConfigPath, clientConfig);
    configurationPresenter.setBinaryClientConfiguration(clientConfig);
    wiring::connectClientConfigWriteBack(configurationPresenter, clientConfigPath);

    startup::prepareDeviceFolder(dataFolder, QCoreApplication::applicationDirPath());

    DataLogger dataLogger(&channelManager);
    DataLoggerPresenter dataLoggerPresenter(&dataLogger, &channelManager);

    LiveValueDispatcher liveValueDispatcher;
    LiveDataListModel liveDataListModel(&channelManager);
    LiveEventListModel liveEventListModel(&channelManager);
    RealtimeChannelData realtimeChannelData(&channelManager);
    RealtimeChannelData filteredChannelData(&channelManager);
    wiring::connectStatusAgingPause(dataLoggerPresenter, liveDataListModel, realtimeChannelData, filteredChannelData);

    ChannelPreferencesPresenter channelPreferencesPresenter(&channelManager);

    TelemetryClient telemetryClient;
    wiring::connectTelemetrySettings(settingsPresenter, telemetryClient);
    VoiceClient voiceClient;
    wiring::connectVoiceSettings(settingsPresenter, voiceClient);
    TextClient textClient;
    wiring::connectTextSettings(settingsPresenter, textClient);

    LiveDataFilter liveDataFilter(&channelManager);
    LiveDataMux liveDataMux;
    wiring::connectLiveChainInput(
        telemetryClient, {liveValueDispatcher, liveDataFilter, liveDataMux, liveEventListModel, filteredChannelData});
    LiveDataThrottle liveDataThrottle;
    wiring::connectDataLogger(telemetryClient, dataLogger, liveDataMux);
    wiring::connectLiveChainDisplay(liveDataMux, liveDataThrottle, liveDataListModel, realtimeChannelData);
    RealtimeChannelValuesModel realtimeChannelValuesModel(&realtimeChannelData);
    wiring::connectLiveValueMap(realtimeChannelData, realtimeChannelValuesModel);

    AccessPresenter accessPresenter;
    ProcessPresenter* processPresenter = ProcessPresenter::instance();
    CursorPositionProvider cursorPositionProvider;
    HelpPresenter helpPresenter(QStringLiteral(VIRELOOP_DOCUMENTATION_URL));

    wiring::connectVoiceAudioStart(voiceClient);
    wiring::connectTelemetryToasts(telemetryClient);
    wiring::connectVoiceToasts(voiceClient);
    wiring::connectTextToasts(textClient);
    PttKeyEventFilter pttKeyEventFilter(&voiceClient, &settingsPresenter);
    app.installEventFilter(&pttKeyEventFilter);

    registerQmlTypes();
    QCoreApplication::processEvents();

    WindowContext context;
    context.helpPresenter = &helpPresenter;
    context.channelManager = &channelManager;
    context.processPresenter = processPresenter;
    context.channelPreferencesPresenter = &channelPreferencesPresenter;
    context.settingsPresenter = &settingsPresenter;
    context.savedCredentialsModel = &savedCredentialsModel;
    context.telemetryClient = &telemetryClient;
    context.voiceClient = &voiceClient;
    context.textClient = &textClient;
    context.config = &configurationPresenter;
    context.access = &accessPresenter;
    context.liveDataListModel = &liveDataListModel;
    context.liveEventListModel = &liveEventListModel;
    context.realtimeChannelData = &realtimeChannelData;
    context.realtimeChannelValuesModel = &realtimeChannelValuesModel;
    context.dataLoggerPresenter = &dataLoggerPresenter;
    context.dataLoggerDataSource = &dataLoggerPresenter;
    context.screenMousePosition = &cursorPositionProvider;
    WindowManager windows(context);
    wiring::connectWindowCount(settingsPresenter, windows);
    windows.setWindowCount(startup::windowCountToOpen(settingsPresenter.windowCount()));
    wiring::connectLocale(settingsPresenter, translationLoader, channelManager, windows);

    const int result = QApplication::exec();

    startup::closeLogFile();
    startup::cleanupProcess();
    windows.deleteWindows();
    return result;
}
