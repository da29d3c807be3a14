// vireloop-sim: local services to try the program against, on 127.0.0.1 only.
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTextStream>

#include <cstdio>
#include <unistd.h>

#include "TelemetryService.h"

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("vireloop-sim"));

    const sim::TelemetryService::Options defaults;
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Local telemetry service for Vireloop, listening on 127.0.0.1"));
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
    parser.addOptions({portOption, userOption, passwordOption, channelsOption, rateOption, lz4Option});
    parser.process(app);

    QTextStream out(stdout);
    QTextStream err(stderr);
    bool portOk = false;
    bool channelsOk = false;
    bool rateOk = false;
    const uint port = parser.value(portOption).toUInt(&portOk);
    sim::TelemetryService::Options options;
    options.user = parser.value(userOption);
    options.password = parser.value(passwordOption);
    options.channels = parser.value(channelsOption).toInt(&channelsOk);
    options.rate = parser.value(rateOption).toDouble(&rateOk);
    options.lz4 = parser.isSet(lz4Option);
    if (!portOk || port > 65535 || !channelsOk || options.channels < 0 || !rateOk || options.rate < 0
        || options.rate > 1000) {
        err << "Error: --port takes 0 to 65535, --channels a count, --rate 0 to 1000 frames per second\n";
        return 1;
    }

    sim::TelemetryService telemetry(options);
    if (!telemetry.listen(quint16(port))) {
        err << "Error: cannot listen on 127.0.0.1:" << port << ": " << telemetry.errorString() << '\n';
        return 1;
    }

    out << "telemetry  ws://" << telemetry.host() << "/subscribe  host " << telemetry.host() << "  user "
        << options.user << "  password " << options.password << "  (" << options.channels << " channels, "
        << options.rate << " frames/s, " << (options.lz4 ? "LZ4" : "plain") << ")\n";
    out << "Type p and Enter to pause or resume the stream, q and Enter to quit.\n";
    out.flush();

    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
        char line[64];
        if (!std::fgets(line, sizeof line, stdin)) {
            input.setEnabled(false); // end of input: keep serving
            return;
        }
        if (line[0] == 'q') {
            QCoreApplication::quit();
        } else if (line[0] == 'p') {
            telemetry.setPaused(!telemetry.paused());
            out << (telemetry.paused() ? "paused\n" : "streaming\n");
            out.flush();
        }
    });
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

    return QCoreApplication::exec();
}
