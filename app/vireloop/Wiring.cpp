/*
 * Joins the long-lived objects through Qt signal connections and keeps no state of its own. Live
 * batches run from the telemetry client through dispatcher and filter to the mux, and from there
 * through the throttle to the live list and directly to the published store. The logger listens to
 * the same client signal and feeds the mux's secondary input. Receivers of one signal run in the
 * order they were connected, so the order in which these functions are called is part of the
 * behaviour. Objects that a handler captures by reference must outlive its connection.
 */
#include "Wiring.h"

#include <QCoreApplication>
#include <QLocale>
#include <QMetaMethod>
#include <QMetaProperty>
#include <QtDebug>

#include <initializer_list>

#include "live/LiveDataFilter.h"
#include "live/LiveDataMux.h"
#include "live/LiveDataThrottle.h"
#include "SettingsPresenter.h"
#include "links/TelemetryClient.h"
#include "links/TextClient.h"
#include "links/VoiceClient.h"
#include "WindowManager.h"
#include "messages_vireloop.pb.h"
#include "presenter/datalogger/DataLoggerPresenter.h"
#include "presenter/config/ConfigurationPresenter.h"
#include "presenter/live/LiveDataListModel.h"
#include "presenter/live/LiveEventListModel.h"
#include "presenter/live/LiveValueDispatcher.h"
#include "presenter/live/RealtimeChannelData.h"
#include "presenter/live/RealtimeChannelValuesModel.h"
#include "presenter/shell/ToastManager.h"
#include "service/channels/ChannelManager.h"
#include "service/datalogger/DataLogger.h"
#include "view/TranslationLoader.h"

namespace wiring {

namespace {

constexpr int kToastMs = 6000;

// Each named setting is copied into the client, and the client's later
// changes go back through the settings' set_<name> slot, one property after
// the other. Both sides declare the property under the same name, after the
// KV_PROPERTY convention.
void copyAndConnectBack(SettingsPresenter& settings, QObject& client, std::initializer_list<const char*> names)
{
    const QMetaObject& stored = *settings.metaObject();
    const QMetaObject& running = *client.metaObject();
    for (const char* name : names) {
        // Both lookups go by the bare name, so renaming a property on one side alone still
        // compiles and shows up only at run time, in the assertion below.
        const QMetaProperty setting = stored.property(stored.indexOfProperty(name));
        const QMetaProperty property = running.property(running.indexOfProperty(name));
        // For "useSSL" this gives "set_useSSL(bool)". indexOfSlot needs the normalised signature,
        // with the type name as the meta-object spells it.
        const QByteArray storeSignature = "set_" + QByteArray(name) + '(' + setting.typeName() + ')';
        const QMetaMethod store = stored.method(stored.indexOfSlot(storeSignature.constData()));
        Q_ASSERT_X(property.isWritable() && property.hasNotifySignal() && store.isValid(), "copyAndConnectBack", name);
        // The copy comes before the connection, so the stored value is not sent straight back to
        // the settings, where a changed property rewrites all persisted ones.
        property.write(&client, setting.read(&settings));
        QObject::connect(&client, property.notifySignal(), &settings, store);
    }
}

} // namespace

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

void connectLogLoadToasts(DataLoggerPresenter& presenter)
{
    QObject::connect(&presenter, &DataLoggerPresenter::logLoadFailed, &presenter,
                     [](const QString& fileName, const QString& reason) {
                         // Only the file name goes through arg(); the reason is appended
                         // afterwards, so a "%1" inside it stays as it is.
                         showErrorToast(QCoreApplication::translate("Wiring", "Cannot load log %1: ").arg(fileName),
                                        reason);
                     });
}

void connectTelemetrySettings(SettingsPresenter& settings, TelemetryClient& client)
{
    copyAndConnectBack(settings, client, {"host", "username", "password", "useSSL"});
}

void connectTelemetryToasts(TelemetryClient& client)
{
    // With a direct connection the toast is requested inside the client's emission, in the
    // emitting thread.
    QObject::connect(
        &client, &TelemetryClient::connectedChanged, &client,
        [](bool connected) { showConnectionToast(QStringLiteral("Telemetry"), connected); }, Qt::DirectConnection);
    QObject::connect(
        &client, &TelemetryClient::errorOccurred, &client,
        [](const QString& error) { showErrorToast(QStringLiteral("Telemetry error: "), error); }, Qt::DirectConnection);
}

void connectVoiceSettings(SettingsPresenter& settings, VoiceClient& client)
{
    // voicePttKeyCode is a voice setting too, but it is not among the names copied here.
    copyAndConnectBack(
        settings, client,
        {"voiceHost", "voiceUsername", "voicePassword", "voiceUseSSL", "pushToTalkMode", "voicePriority"});
}

void connectTextSettings(SettingsPresenter& settings, TextClient& client)
{
    copyAndConnectBack(settings, client, {"textHost", "textDisplayName", "textUsername", "textPassword", "textUseSSL"});
}

void connectVoiceAudioStart(VoiceClient& client)
{
    QObject::connect(
        &client, &VoiceClient::connectedChanged, &client,
        [&client] {
            // The signal also fires on a disconnect, and the check lets audio start only when the
            // client is connected now. Both start calls are made within the emission, ahead of
            // receivers connected later.
            if (!client.connected())
                return;
            client.startAudioCapture();
            client.startAudioPlayback();
        },
        Qt::DirectConnection);
}

void connectVoiceToasts(VoiceClient& client)
{
    QObject::connect(
        &client, &VoiceClient::connectedChanged, &client,
        [](bool connected) { showConnectionToast(QStringLiteral("Voice"), connected); }, Qt::DirectConnection);
    QObject::connect(
        &client, &VoiceClient::errorOccurred, &client,
        [](const QString& error) { showErrorToast(QStringLiteral("Voice error: "), error); }, Qt::DirectConnection);
}

void connectTextToasts(TextClient& client)
{
    QObject::connect(
        &client, &TextClient::connectedChanged, &client,
        [](bool connected) { showConnectionToast(QStringLiteral("Chat"), connected); }, Qt::DirectConnection);
    // A failed login arrives through its own signal and gets its own wording, apart from the other
    // chat errors.
    QObject::connect(
        &client, &TextClient::loginError, &client,
        [](const QString& error) { showErrorToast(QStringLiteral("Chat login failed: "), error); },
        Qt::DirectConnection);
    QObject::connect(
        &client, &TextClient::errorOccurred, &client,
        [](const QString& error) { showErrorToast(QStringLiteral("Chat error: "), error); }, Qt::DirectConnection);
}

void connectWindowCount(SettingsPresenter& settings, WindowManager& windows)
{
    // Runs inside the settings' emission, so windows are opened or scheduled for deletion before
    // it returns. A count of 9 leaves the windows as they are, since setWindowCount ignores it.
    QObject::connect(
        &settings, &SettingsPresenter::windowCountChanged, &settings,
        [&windows](int count) { windows.setWindowCount(count); }, Qt::DirectConnection);
}

void connectLocale(SettingsPresenter& settings, TranslationLoader& translations, ChannelManager& channels,
                   WindowManager& windows)
{
    QObject::connect(&settings, &SettingsPresenter::localeChanged, QCoreApplication::instance(),
                     [&translations, &channels, &windows](const QString& locale) {
                         qInfo() << "Changing language to" << locale;
                         // The order matters: retranslate makes QML evaluate its translated
                         // strings again, so the new translations and the channel language have to
                         // be set by then.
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
    // Connected second, so the mux gets a filtered batch before this store does. The store
    // bypasses the mux and goes on receiving live values while the mux passes logged ones.
    QObject::connect(&chain.filter, &LiveDataFilter::outputValues, &chain.filteredChannelData,
                     &RealtimeChannelData::realtimeChannelValuesUpdate);
}

void connectDataLogger(TelemetryClient& client, DataLogger& logger, LiveDataMux& mux)
{
    QObject::connect(&client, &TelemetryClient::liveValuesReceived, &logger, &DataLogger::logValues);
    // The recording state selects the mux input: while recording, the filtered live values pass;
    // otherwise the historic values connected below do.
    QObject::connect(&logger, &DataLogger::recordNewDataChanged, &mux, &LiveDataMux::set_primaryInput);
    QObject::connect(&logger, &DataLogger::historicValuesChanged, &mux, &LiveDataMux::inputValuesSecondary);
}

void connectLoggerTimeBase(TelemetryClient& client, DataLogger& logger)
{
    QObject::connect(
        &client, &TelemetryClient::connectedChanged, &logger,
        [&logger](bool connected) {
            // Only a change to connected starts a new time base; on a disconnect this handler
            // leaves the logger alone.
            if (connected)
                logger.startNewTimeBase();
        },
        Qt::DirectConnection);
}

void connectLiveChainDisplay(LiveDataMux& mux, LiveDataThrottle& throttle, LiveDataListModel& liveDataList,
                             RealtimeChannelData& realtimeChannelData)
{
    QObject::connect(&mux, &LiveDataMux::outputValues, &throttle, &LiveDataThrottle::inputValues);
    QObject::connect(&throttle, &LiveDataThrottle::outputValues, &liveDataList, &LiveDataListModel::updateValues);
    // The store takes the mux output directly, so the throttle slows the list alone.
    QObject::connect(&mux, &LiveDataMux::outputValues, &realtimeChannelData,
                     &RealtimeChannelData::realtimeChannelValuesUpdate);
}

void connectLiveValueMap(RealtimeChannelData& realtimeChannelData, RealtimeChannelValuesModel& values)
{
    // The map is fed by the store and not by the mux, so a batch has to be taken in by the store
    // before its values reach the map.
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
    // The signal reports changes only, so a presenter that is already paused would go unnoticed.
    // Handing the state over after connecting leaves no gap between the two.
    liveDataList.setStatusAgingPaused(presenter.paused());
    realtimeChannelData.setStatusAgingPaused(presenter.paused());
    filteredChannelData.setStatusAgingPaused(presenter.paused());
}

void connectClientConfigWriteBack(ConfigurationPresenter& presenter, const QString& clientConfigPath)
{
    // The path is captured by value because the handler can outlive the caller's string.
    QObject::connect(
        &presenter, &ConfigurationPresenter::configChanged, &presenter,
        [clientConfigPath](std::shared_ptr<google::protobuf::Message> msg) {
            // The cast yields null for a document of another type, which is then skipped.
            // Otherwise it shares ownership of msg, so the message stays alive through the write.
            auto client = std::dynamic_pointer_cast<api::VireloopClientConfig>(msg);
            if (client)
                ConfigurationPresenter::saveMessageToFile(clientConfigPath, client);
        },
        Qt::DirectConnection);
}

} // namespace wiring
