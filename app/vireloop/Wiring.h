#pragma once

#include <QString>

class ChannelManager;
class ConfigurationPresenter;
class DataLogger;
class DataLoggerPresenter;
class LiveDataFilter;
class LiveDataListModel;
class LiveDataMux;
class LiveDataThrottle;
class LiveEventListModel;
class LiveValueDispatcher;
class RealtimeChannelData;
class RealtimeChannelValuesModel;
class SettingsPresenter;
class TelemetryClient;
class TextClient;
class TranslationLoader;
class VoiceClient;
class WindowManager;

// The connections through which the composition joins the long-lived
// objects. Each is made once, as soon as both ends exist, and lasts until
// shutdown.
namespace wiring {

// The toast of a client's connection state: "<label> connected" (Success) or
// "<label> disconnected" (Warning), 6000 ms.
void showConnectionToast(const QString& label, bool connected);
// "<prefix><error>" as an Error toast, 6000 ms.
void showErrorToast(const QString& prefix, const QString& error);

// The telemetry client starts from the stored host, user name, password and
// SSL choice; its later changes are written back (one way).
void connectTelemetrySettings(SettingsPresenter& settings, TelemetryClient& client);

// "Telemetry connected/disconnected" and "Telemetry error: " toasts.
void connectTelemetryToasts(TelemetryClient& client);

// "Cannot load log <file>: <reason>" as an Error toast when a log file does
// not load.
void connectLogLoadToasts(DataLoggerPresenter& presenter);

// The live value chain, in three steps as the composition builds it; within a signal the
// receivers run in the order of connection.
// First every batch into the dispatcher: events to the event list, channel
// values through the filter to the mux and to the unpublished store.
struct LiveChainInput
{
    LiveValueDispatcher& dispatcher;
    LiveDataFilter& filter;
    LiveDataMux& mux;
    LiveEventListModel& liveEventList;
    RealtimeChannelData& filteredChannelData;
};
void connectLiveChainInput(TelemetryClient& client, const LiveChainInput& chain);

// Then the logger, which records every received batch after the display
// chain has seen it; while it is not recording, the mux passes the logged
// values at the cursor.
void connectDataLogger(TelemetryClient& client, DataLogger& logger, LiveDataMux& mux);

// Each new telemetry connection starts a new time base of the logger: the
// stamps of a service that restarted meanwhile may lie anywhere, and the
// outage shows at its real length.
void connectLoggerTimeBase(TelemetryClient& client, DataLogger& logger);

// Then the mux's output: through the throttle to the live list, and to the
// published store.
void connectLiveChainDisplay(LiveDataMux& mux, LiveDataThrottle& throttle, LiveDataListModel& liveDataList,
                             RealtimeChannelData& realtimeChannelData);

// Last the published store to the value map.
void connectLiveValueMap(RealtimeChannelData& realtimeChannelData, RealtimeChannelValuesModel& values);

// Channel status aging of the live list and both stores stops while the
// logger presenter is paused; the current state is handed over at once.
void connectStatusAgingPause(DataLoggerPresenter& presenter, LiveDataListModel& liveDataList,
                             RealtimeChannelData& realtimeChannelData, RealtimeChannelData& filteredChannelData);

// The voice and chat clients start from the stored settings; their later
// changes are written back (one way).
void connectVoiceSettings(SettingsPresenter& settings, VoiceClient& client);
void connectTextSettings(SettingsPresenter& settings, TextClient& client);

// Once the voice client is connected, capture and then playback start.
// Connect before the voice toasts, so audio starts before the toast.
void connectVoiceAudioStart(VoiceClient& client);

// "Voice connected/disconnected" and "Voice error: " toasts.
void connectVoiceToasts(VoiceClient& client);
// "Chat connected/disconnected" and "Chat login failed: " toasts.
void connectTextToasts(TextClient& client);

// Windows follow the window-count setting.
void connectWindowCount(SettingsPresenter& settings, WindowManager& windows);

// A new locale setting reloads the translations, switches the channel
// catalogue's language and retranslates every window.
void connectLocale(SettingsPresenter& settings, TranslationLoader& translations, ChannelManager& channels,
                   WindowManager& windows);

// Every announced client layout document (api::VireloopClientConfig) is
// written to clientConfigPath at once; other documents are ignored. Connect
// after the start-up mount, so the start itself never rewrites the file.
void connectClientConfigWriteBack(ConfigurationPresenter& presenter, const QString& clientConfigPath);

} // namespace wiring
