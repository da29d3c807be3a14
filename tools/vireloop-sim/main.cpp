// vireloop-sim: local services to try the program against, on 127.0.0.1 only.
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTextStream>

#include <cstdio>
#include <unistd.h>

#include "ChatService.h"
#include "DeviceFeed.h"
#include "DeviceService.h"
#include "TelemetryService.h"
#include "VoiceService.h"

// Checks the whole command line before opening a port, then starts telemetry, chat, voice and, on
// request, the device service. The first one that cannot listen ends the program with status 1.
// The services are locals of this function, so they live through the event loop and the ones
// already started are torn down on an early return.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("vireloop-sim"));

    // The telemetry defaults also feed the option defaults below, so the help text and the service
    // agree.
    const sim::TelemetryService::Options defaults;
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Local telemetry, chat and voice services for Vireloop, listening on 127.0.0.1"));
    parser.addHelpOption();
    const QCommandLineOption portOption(QStringLiteral("port"), QStringLiteral("Port of the telemetry service."),
                                        QStringLiteral("port"), QStringLiteral("8765"));
    const QCommandLineOption userOption(QStringLiteral("user"), QStringLiteral("User name to accept."),
                                        QStringLiteral("name"), defaults.user);
    const QCommandLineOption passwordOption(QStringLiteral("password"), QStringLiteral("Password to accept."),
                                            QStringLiteral("password"), defaults.password);
    const QCommandLineOption channelsOption(QStringLiteral("channels"), QStringLiteral("Channels per frame."),
                                            QStringLiteral("count"), QString::number(defaults.channels));
    const QCommandLineOption rateOption(QStringLiteral("rate"), QStringLiteral("Frames per second."),
                                        QStringLiteral("hz"), QString::number(defaults.rate));
    const QCommandLineOption lz4Option(QStringLiteral("lz4"), QStringLiteral("Send LZ4-compressed frames."));
    const QCommandLineOption chatPortOption(QStringLiteral("chat-port"), QStringLiteral("Port of the chat service."),
                                            QStringLiteral("port"), QStringLiteral("8766"));
    const QCommandLineOption voicePortOption(QStringLiteral("voice-port"), QStringLiteral("Port of the voice service."),
                                             QStringLiteral("port"), QStringLiteral("8767"));
    const QCommandLineOption voiceToneOption(QStringLiteral("voice-tone"),
                                             QStringLiteral("Voice plays a 440 Hz tone instead of echoing."));
    // This default replaces the 40 ms that VoiceService starts with, since the value is passed on
    // even when the option is not given.
    const QCommandLineOption echoDelayOption(QStringLiteral("echo-delay"),
                                             QStringLiteral("Delay of the voice echo in milliseconds."),
                                             QStringLiteral("ms"), QStringLiteral("500"));
    // Has no default value: whether the option was given at all decides if the device service
    // runs.
    const QCommandLineOption devicePortOption(
        QStringLiteral("device-port"),
        QStringLiteral("Also run a device service (gRPC) on this port, streaming the vehicle's values, CAN frames, "
                       "notifications and serial console lines."),
        QStringLiteral("port"));
    parser.addOptions({portOption, userOption, passwordOption, channelsOption, rateOption, lz4Option, chatPortOption,
                       voicePortOption, voiceToneOption, echoDelayOption, devicePortOption});
    // Handles --help and unknown options by itself and exits, so the code below sees only a
    // command line that parsed.
    parser.process(app);

    QTextStream out(stdout);
    QTextStream err(stderr);
    bool portOk = false;
    bool channelsOk = false;
    bool rateOk = false;
    // A failed conversion yields 0, which is also a valid port, so only the flag tells "abc" from
    // "0".
    const uint port = parser.value(portOption).toUInt(&portOk);
    bool chatPortOk = false;
    bool voicePortOk = false;
    bool delayOk = false;
    const uint chatPort = parser.value(chatPortOption).toUInt(&chatPortOk);
    const uint voicePort = parser.value(voicePortOption).toUInt(&voicePortOk);
    const int echoDelay = parser.value(echoDelayOption).toInt(&delayOk);
    // Starts out true, unlike the other flags, because nothing is converted when the option is
    // absent and the check below must still pass.
    bool devicePortOk = true;
    const uint devicePort = parser.isSet(devicePortOption) ? parser.value(devicePortOption).toUInt(&devicePortOk) : 0;
    sim::TelemetryService::Options options;
    options.user = parser.value(userOption);
    options.password = parser.value(passwordOption);
    options.channels = parser.value(channelsOption).toInt(&channelsOk);
    options.rate = parser.value(rateOption).toDouble(&rateOk);
    options.lz4 = parser.isSet(lz4Option);
    // The upper limit on the ports matters for the casts to quint16 further down: 70000 would
    // silently wrap to 4464. Negative ports already fail in toUInt().
    if (!portOk || port > 65535 || !channelsOk || options.channels < 0 || !rateOk || options.rate < 0
        || options.rate > 1000 || !chatPortOk || chatPort > 65535 || !voicePortOk || voicePort > 65535 || !delayOk
        || echoDelay < 0 || !devicePortOk || devicePort > 65535) {
        err << "Error: the ports take 0 to 65535, --channels a count, --rate 0 to 1000 frames per second, "
               "--echo-delay milliseconds\n";
        return 1;
    }

    sim::TelemetryService telemetry(options);
    if (!telemetry.listen(quint16(port))) {
        err << "Error: cannot listen on 127.0.0.1:" << port << ": " << telemetry.errorString() << '\n';
        return 1;
    }

    sim::ChatService chat;
    // Chat and voice take the telemetry login, so one user name and password work for the three
    // services.
    chat.setCredentials(options.user, options.password);
    if (!chat.listen(quint16(chatPort))) {
        err << "Error: cannot listen on 127.0.0.1:" << chatPort << " for chat\n";
        return 1;
    }
    sim::VoiceService voice;
    voice.setCredentials(options.user, options.password);
    voice.setEchoDelayMs(echoDelay);
    // Tone mode starts its timer here, but ticks arrive only once the event loop runs, and with no
    // members yet a tone packet goes nowhere.
    voice.setMode(parser.isSet(voiceToneOption) ? sim::VoiceService::Mode::Tone : sim::VoiceService::Mode::Echo);
    if (!voice.listen(quint16(voicePort))) {
        err << "Error: cannot listen on 127.0.0.1:" << voicePort << " for voice\n";
        return 1;
    }

    // Both objects exist even without --device-port, but then neither listens nor starts. The feed
    // holds on to the device service, so it is declared second and destroyed first. It gets the
    // same channel count and rate as the telemetry stream.
    sim::DeviceService device;
    sim::DeviceFeed deviceFeed(device, options.channels, options.rate);
    // Tests the option rather than the number, because devicePort is 0 both when the option is
    // absent and for an explicit --device-port 0.
    if (parser.isSet(devicePortOption)) {
        if (!device.listen(quint16(devicePort))) {
            err << "Error: cannot listen on 127.0.0.1:" << devicePort << " for the device service\n";
            return 1;
        }
        deviceFeed.start();
    }

    // The addresses are asked of the services after they listen, not built from the options, so
    // what is printed is what a client can enter.
    out << "telemetry  ws://" << telemetry.host() << "/subscribe  host " << telemetry.host() << "  user "
        << options.user << "  password " << options.password << "  (" << options.channels << " channels, "
        << options.rate << " frames/s, " << (options.lz4 ? "LZ4" : "plain") << ")\n";
    out << "chat       http://" << chat.hostAndPort() << "/validate, ws://" << chat.hostAndPort() << "/text  host "
        << chat.hostAndPort() << "  user " << options.user << "  password " << options.password << "  (SSL off)\n";
    out << "voice      ws://" << voice.hostAndPort() << "/voice  host " << voice.hostAndPort() << "  user "
        << options.user << "  password " << options.password << "  (SSL off, "
        << (parser.isSet(voiceToneOption) ? QStringLiteral("440 Hz tone")
                                          : QStringLiteral("echo after %1 ms").arg(echoDelay))
        << ")\n";
    if (parser.isSet(devicePortOption))
        out << "device     grpc " << device.address() << "  (api.BackendServiceCommon: live values, CAN frames, "
            << "notifications, serial console)\n";
    out << "Type p and Enter to pause or resume the stream, q and Enter to quit.\n";
    // QTextStream buffers its output, and exec() below blocks until the program quits; without the
    // flush the addresses could stay unseen. The handlers below flush for the same reason.
    out.flush();

    // Watching standard input through the event loop lets the services keep running while no key
    // is pressed; a plain blocking read would stall them.
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
        char line[64];
        if (!std::fgets(line, sizeof line, stdin)) {
            // At end of input the descriptor stays readable, so the notifier would fire again and
            // again if it were left enabled.
            input.setEnabled(false); // end of input: keep serving
            return;
        }
        // Only the first character counts, so "quit" acts like "q"; a line starting with anything
        // but q or p is ignored.
        if (line[0] == 'q') {
            QCoreApplication::quit();
        } else if (line[0] == 'p') {
            telemetry.setPaused(!telemetry.paused());
            // Reads the state again after the switch, so the message names the new state: a
            // running stream prints "paused".
            out << (telemetry.paused() ? "paused\n" : "streaming\n");
            out.flush();
        }
    });
    // The handlers capture locals by reference, which holds because signals are delivered while
    // exec() runs and main() has not returned.
    QObject::connect(&telemetry, &sim::TelemetryService::subscribed, &app, [&] {
        out << "telemetry: subscriber connected (" << telemetry.subscriberCount() << ")\n";
        out.flush();
    });
    QObject::connect(&telemetry, &sim::TelemetryService::unsubscribed, &app, [&] {
        out << "telemetry: subscriber left (" << telemetry.subscriberCount() << ")\n";
        out.flush();
    });
    QObject::connect(&telemetry, &sim::TelemetryService::rejected, &app, [&](int status) {
        out << "telemetry: handshake rejected with HTTP " << status << '\n';
        out.flush();
    });

    QObject::connect(&chat, &sim::ChatService::memberJoined, &app, [&](const QString& name) {
        out << "chat: " << name << " joined (" << chat.memberNames().size() << ")\n";
        out.flush();
    });
    // The signal comes from join(), after the member was added to the list, so the first one to
    // join prints 1.
    QObject::connect(&voice, &sim::VoiceService::memberJoined, &app, [&] {
        out << "voice: member joined (" << voice.memberCount() << ")\n";
        out.flush();
    });

    // Returns 0 after the quit() above. The telemetry service is still alive at this point, so its
    // frame total can be printed.
    const int status = QCoreApplication::exec();
    out << "telemetry: " << telemetry.framesStreamed() << " frames sent\n";
    out.flush();
    return status;
}
