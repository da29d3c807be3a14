#include "Wiring.h"

#include <QCoreApplication>
#include <QLocale>
#include <QtDebug>

#include "LiveDataFilter.h"
#include "LiveDataMux.h"
#include "LiveDataThrottle.h"
#include "SettingsPresenter.h"
#include "TelemetryClient.h"
#include "TextClient.h"
#include "VoiceClient.h"
#include "WindowManager.h"
#include "messages_vireloop.pb.h"
#include "presenter/datalogger/DataLoggerPresenter.h"
#include "presenter/ConfigurationPresenter.h"
#include "presenter/LiveDataListModel.h"
#include "presenter/LiveEventListModel.h"
#include "presenter/LiveValueDispatcher.h"
#include "presenter/RealtimeChannelData.h"
#include "presenter/RealtimeChannelValuesModel.h"
#include "presenter/ToastManager.h"
#include "service/channels/ChannelManager.h"
#include "service/datalogger/DataLogger.h"
#include "view/TranslationLoader.h"

namespace wiring {

namespace {
constexpr int kToastMs = 6000;
}

void showConnectionToast(const QString& label, bool connected)
{
    if (connected)
        ToastManager::instance().show(label + QStringLiteral(" connected"), ToastManager::Success, kToastMs);
    else
        ToastManager::instance().show(label + QStringLiteral(" disconnected"), ToastManager::Warning, kToastMs);
}

void showErrorToast(const QString& prefix, const QString& error)
{
    ToastManager::instance().show(prefix + error, ToastManager::Error, kToastMs);
}

void connectTelemetrySettings(SettingsPresenter& settings, TelemetryClient& client)
{
    client.set_host(settings.host());
    QObject::connect(&client, &TelemetryClient::hostChanged, &settings, &SettingsPresenter::set_host);
    client.set_username(settings.username());
    QObject::connect(&client, &TelemetryClient::usernameChanged, &settings, &SettingsPresenter::set_username);
    client.set_password(settings.password());
    QObject::connect(&client, &TelemetryClient::passwordChanged, &settings, &SettingsPresenter::set_password);
    client.set_useSSL(settings.useSSL());
    QObject::connect(&client, &TelemetryClient::useSSLChanged, &settings, &SettingsPresenter::set_useSSL);
}

void connectTelemetryToasts(TelemetryClient& client)
{
    QObject::connect(&client, &TelemetryClient::connectedChanged, &client,
                     [](bool connected) { showConnectionToast(QStringLiteral("Telemetry"), connected); },
                     Qt::DirectConnection);
    QObject::connect(&client, &TelemetryClient::errorOccurred, &client,
                     [](const QString& error) { showErrorToast(QStringLiteral("Telemetry error: "), error); },
                     Qt::DirectConnection);
}

void connectVoiceSettings(SettingsPresenter& settings, VoiceClient& client)
{
    client.set_voiceHost(settings.voiceHost());
    QObject::connect(&client, &VoiceClient::voiceHostChanged, &settings, &SettingsPresenter::set_voiceHost);
    client.set_voiceUsername(settings.voiceUsername());
    QObject::connect(&client, &VoiceClient::voiceUsernameChanged, &settings, &SettingsPresenter::set_voiceUsername);
    client.set_voicePassword(settings.voicePassword());
    QObject::connect(&client, &VoiceClient::voicePasswordChanged, &settings, &SettingsPresenter::set_voicePassword);
    client.set_voiceUseSSL(settings.voiceUseSSL());
    QObject::connect(&client, &VoiceClient::voiceUseSSLChanged, &settings, &SettingsPresenter::set_voiceUseSSL);
    client.set_pushToTalkMode(settings.pushToTalkMode());
    QObject::connect(&client, &VoiceClient::pushToTalkModeChanged, &settings, &SettingsPresenter::set_pushToTalkMode);
    client.set_voicePriority(settings.voicePriority());
    QObject::connect(&client, &VoiceClient::voicePriorityChanged, &settings, &SettingsPresenter::set_voicePriority);
}

void connectTextSettings(SettingsPresenter& settings, TextClient& client)
{
    client.set_textHost(settings.textHost());
    QObject::connect(&client, &TextClient::textHostChanged, &settings, &SettingsPresenter::set_textHost);
    client.set_textDisplayName(settings.textDisplayName());
    QObject::connect(&client, &TextClient::textDisplayNameChanged, &settings,
                     &SettingsPresenter::set_textDisplayName);
    client.set_textUsername(settings.textUsername());
    QObject::connect(&client, &TextClient::textUsernameChanged, &settings, &SettingsPresenter::set_textUsername);
    client.set_textPassword(settings.textPassword());
    QObject::connect(&client, &TextClient::textPasswordChanged, &settings, &SettingsPresenter::set_textPassword);
    client.set_textUseSSL(settings.textUseSSL());
    QObject::connect(&client, &TextClient::textUseSSLChanged, &settings, &SettingsPresenter::set_textUseSSL);
}

void connectVoiceAudioStart(VoiceClient& client)
{
    QObject::connect(&client, &VoiceClient::connectedChanged, &client, [&client] {
        if (!client.connected())
            return;
        client.startAudioCapture();
        client.startAudioPlayback();
    }, Qt::DirectConnection);
}

void connectVoiceToasts(VoiceClient& client)
{
    QObject::connect(&client, &VoiceClient::connectedChanged, &client,
                     [](bool connected) { showConnectionToast(QStringLiteral("Voice"), connected); },
                     Qt::DirectConnection);
    QObject::connect(&client, &VoiceClient::errorOccurred, &client,
                     [](const QString& error) { showErrorToast(QStringLiteral("Voice error: "), error); },
                     Qt::DirectConnection);
}

void connectTextToasts(TextClient& client)
{
    QObject::connect(&client, &TextClient::connectedChanged, &client,
                     [](bool connected) { showConnectionToast(QStringLiteral("Chat"), connected); },
                     Qt::DirectConnection);
    QObject::connect(&client, &TextClient::loginError, &client,
                     [](const QString& error) { showErrorToast(QStringLiteral("Chat login failed: "), error); },
                     Qt::DirectConnection);
}

void connectWindowCount(SettingsPresenter& settings, WindowManager& windows)
{
    QObject::connect(&settings, &SettingsPresenter::windowCountChanged, &settings,
                     [&windows](int count) { windows.setWindowCount(count); }, Qt::DirectConnection);
}

void connectLocale(SettingsPresenter& settings, TranslationLoader& translations, ChannelManager& channels,
                   WindowManager& windows)
{
    QObject::connect(&settings, &SettingsPresenter::localeChanged, QCoreApplication::instance(),
                     [&translations, &channels, &windows](const QString& locale) {
                         qInfo() << "Changing language to" << locale;
                         translations.load(QLocale(locale));
                         channels.setLanguage(locale);
                         windows.retranslate();
                     });
}

void connectLiveChainInput(TelemetryClient& client, const LiveChainInput& chain)
{
    QObject::connect(&client, &TelemetryClient::liveValuesReceived, &chain.dispatcher,
                     &LiveValueDispatcher::updateLiveValues);
    QObject::connect(&chain.dispatcher, &LiveValueDispatcher::liveDataValuesRecieved, &chain.filter,
                     &LiveDataFilter::inputValues);
    QObject::connect(&chain.dispatcher, &LiveValueDispatcher::liveEventsRecieved, &chain.liveEventList,
                     &LiveEventListModel::updateEvents);
    QObject::connect(&chain.filter, &LiveDataFilter::outputValues, &chain.mux, &LiveDataMux::inputValuesPrimary);
    QObject::connect(&chain.filter, &LiveDataFilter::outputValues, &chain.filteredChannelData,
                     &RealtimeChannelData::realtimeChannelValuesUpdate);
}

void connectDataLogger(TelemetryClient& client, DataLogger& logger, LiveDataMux& mux)
{
    QObject::connect(&client, &TelemetryClient::liveValuesReceived, &logger, &DataLogger::logValues);
    QObject::connect(&logger, &DataLogger::recordNewDataChanged, &mux, &LiveDataMux::set_primaryInput);
    QObject::connect(&logger, &DataLogger::historicValuesChanged, &mux, &LiveDataMux::inputValuesSecondary);
}

void connectLiveChainDisplay(LiveDataMux& mux, LiveDataThrottle& throttle, LiveDataListModel& liveDataList,
                             RealtimeChannelData& realtimeChannelData)
{
    QObject::connect(&mux, &LiveDataMux::outputValues, &throttle, &LiveDataThrottle::inputValues);
    QObject::connect(&throttle, &LiveDataThrottle::outputValues, &liveDataList, &LiveDataListModel::updateValues);
    QObject::connect(&mux, &LiveDataMux::outputValues, &realtimeChannelData,
                     &RealtimeChannelData::realtimeChannelValuesUpdate);
}

void connectLiveValueMap(RealtimeChannelData& realtimeChannelData, RealtimeChannelValuesModel& values)
{
    QObject::connect(&realtimeChannelData, &RealtimeChannelData::realtimeChannelValuesChanged, &values,
                     &RealtimeChannelValuesModel::updateChannelValues);
}

void connectStatusAgingPause(DataLoggerPresenter& presenter, LiveDataListModel& liveDataList,
                             RealtimeChannelData& realtimeChannelData, RealtimeChannelData& filteredChannelData)
{
    QObject::connect(&presenter, &DataLoggerPresenter::pausedChanged, &liveDataList,
                     &LiveDataListModel::setStatusAgingPaused);
    QObject::connect(&presenter, &DataLoggerPresenter::pausedChanged, &realtimeChannelData,
                     &RealtimeChannelData::setStatusAgingPaused);
    QObject::connect(&presenter, &DataLoggerPresenter::pausedChanged, &filteredChannelData,
                     &RealtimeChannelData::setStatusAgingPaused);
    liveDataList.setStatusAgingPaused(presenter.paused());
    realtimeChannelData.setStatusAgingPaused(presenter.paused());
    filteredChannelData.setStatusAgingPaused(presenter.paused());
}

void connectClientConfigWriteBack(ConfigurationPresenter& presenter, const QString& clientConfigPath)
{
    QObject::connect(&presenter, &ConfigurationPresenter::configChanged, &presenter,
                     [clientConfigPath](std::shared_ptr<google::protobuf::Message> msg) {
                         auto client = std::dynamic_pointer_cast<api::VireloopClientConfig>(msg);
                         if (client)
                             ConfigurationPresenter::saveMessageToFile(clientConfigPath, client);
                     }, Qt::DirectConnection);
}

} // namespace wiring
