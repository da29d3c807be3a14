// vireloop-soak: the program's window, built and wired by the program's own
// composition, connected from the File menu to a separate vireloop-sim streaming
// 2000 channels at 50 frames a second with LZ4, for a set time. Samples the
// resident memory every 10 s, and at the end reports memory at 1, 5 and 10
// minutes, CPU use and the frames received against those sent. Fails when
// memory still grows once the logger's arrays are in place (after the first
// minute), or when frames are lost.
//
//   xvfb-exec.sh vireloop-soak [--seconds N] [--sim PATH] [--channels N] [--rate F]
#include "Composition.h"
#include "platform/CredentialStore.h"
#include "view/KvQuickView.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QQuickItem>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <memory>

namespace {

constexpr int SampleIntervalMs = 10000;
// Growth of the resident memory after the first minute that still counts as
// flat: allocator noise and the scene graph's caches.
constexpr double AllowedGrowthMiB = 48.0;

double residentMiB()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0.0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? double(fields[1].toLongLong()) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0) : 0.0;
}

double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
        + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

QObject* child(QObject* object, const char* property)
{
    return object ? object->property(property).value<QObject*>() : nullptr;
}

QQuickItem* itemAt(QObject* container, int index)
{
    QQuickItem* item = nullptr;
    QMetaObject::invokeMethod(container, "itemAt", Q_RETURN_ARG(QQuickItem*, item), Q_ARG(int, index));
    return item;
}

QQuickItem* entry(QObject* menu, const QString& text)
{
    const int count = menu->property("count").toInt();
    for (int i = 0; i < count; ++i) {
        QQuickItem* item = itemAt(menu, i);
        if (item && item->property("text").toString() == text)
            return item;
    }
    return nullptr;
}

void click(QQuickWindow* window, QQuickItem* item)
{
    const QPoint centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
    QTest::mouseMove(window, centre);
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, centre);
}

struct Sample
{
    double seconds = 0;
    double residentMiB = 0;
    qint64 framesReceived = 0;
};

int fail(const char* message)
{
    std::fprintf(stderr, "vireloop-soak: %s\n", message);
    return 1;
}

// The sample nearest to the given time.
const Sample& at(const QList<Sample>& samples, double seconds)
{
    const Sample* best = &samples.front();
    for (const Sample& s : samples) {
        if (std::abs(s.seconds - seconds) < std::abs(best->seconds - seconds))
            best = &s;
    }
    return *best;
}

} // namespace

int main(int argc, char** argv)
{
    // A private home: the soak never touches the user's settings.
    QTemporaryDir home;
    for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"})
        qputenv(name, home.filePath(QString::fromLatin1(name)).toUtf8());
    qputenv("LANG", "C.UTF-8");
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Korvan"));
    QCoreApplication::setApplicationName(QStringLiteral("Vireloop"));

    QCommandLineParser parser;
    const QCommandLineOption secondsOption(QStringLiteral("seconds"), QStringLiteral("Run time."), QStringLiteral("s"),
                                           QStringLiteral("600"));
    const QCommandLineOption simOption(QStringLiteral("sim"), QStringLiteral("The vireloop-sim program."),
                                       QStringLiteral("path"), QStringLiteral(VIRELOOP_SIM));
    const QCommandLineOption channelsOption(QStringLiteral("channels"), QStringLiteral("Channels per frame."),
                                            QStringLiteral("n"), QStringLiteral("2000"));
    const QCommandLineOption rateOption(QStringLiteral("rate"), QStringLiteral("Frames per second."),
                                        QStringLiteral("f"), QStringLiteral("50"));
    parser.addOptions({secondsOption, simOption, channelsOption, rateOption});
    parser.addHelpOption();
    parser.process(app);
    const double runSeconds = parser.value(secondsOption).toDouble();
    if (runSeconds < 20)
        return fail("--seconds takes 20 or more");

    QProcess sim;
    sim.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    sim.start(parser.value(simOption),
              {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--chat-port"), QStringLiteral("0"),
               QStringLiteral("--voice-port"), QStringLiteral("0"), QStringLiteral("--channels"),
               parser.value(channelsOption), QStringLiteral("--rate"), parser.value(rateOption),
               QStringLiteral("--lz4")});
    if (!sim.waitForStarted())
        return fail("cannot start vireloop-sim");
    QString host;
    QByteArray simOutput;
    const QRegularExpression hostPattern(QStringLiteral("^telemetry .* host (\\S+)"),
                                         QRegularExpression::MultilineOption);
    QElapsedTimer startWait;
    startWait.start();
    while (host.isEmpty() && startWait.elapsed() < 10000 && sim.waitForReadyRead(1000)) {
        simOutput += sim.readAllStandardOutput();
        const QRegularExpressionMatch match = hostPattern.match(QString::fromUtf8(simOutput));
        if (match.hasMatch())
            host = match.captured(1);
    }
    if (host.isEmpty())
        return fail("vireloop-sim named no telemetry host");

    platform::MemoryCredentialStore credentials;
    CompositionOptions options;
    options.dataFolder = home.filePath(QStringLiteral("data"));
    QDir().mkpath(options.dataFolder);
    options.channelsDatabase = QStringLiteral(VIRELOOP_CHANNELS_DB);
    options.credentials = &credentials;
    options.presetSettings = [&host](SettingsPresenter& settings) {
        settings.set_host(host);
        settings.set_username(QStringLiteral("vireloop"));
        settings.set_password(QStringLiteral("vireloop"));
        settings.set_useSSL(false);
        settings.set_windowCount(1);
    };
    auto program = std::make_unique<Composition>(std::move(options));
    program->windows.setWindowCount(1);
    KvQuickView* window = program->windows.windows().front().get();
    if (!QTest::qWaitForWindowExposed(window))
        return fail("the window did not appear");

    // Connect from the File menu, as a person does.
    QObject* mainMenu = child(window->rootObject(), "mainMenu");
    QObject* fileMenu = child(mainMenu, "fileMenu");
    if (!fileMenu)
        return fail("the window has no File menu");
    click(window, itemAt(child(mainMenu, "menuBar"), 0));
    if (!QTest::qWaitFor([&] { return fileMenu->property("opened").toBool(); }, 5000))
        return fail("the File menu did not open");
    QQuickItem* connectEntry = entry(fileMenu, QStringLiteral("Connect"));
    if (!connectEntry)
        return fail("the File menu has no Connect");
    click(window, connectEntry);
    if (!QTest::qWaitFor([&] { return program->telemetry.connected(); }, 10000))
        return fail("the telemetry did not connect");

    qint64 framesReceived = 0;
    QObject::connect(&program->telemetry, &TelemetryClient::liveValuesReceived, &app, [&] { ++framesReceived; });

    QList<Sample> samples;
    QElapsedTimer clock;
    clock.start();
    const double cpuStart = cpuSeconds();
    const auto sample = [&] {
        samples.append({double(clock.elapsed()) / 1000.0, residentMiB(), framesReceived});
        const Sample& s = samples.constLast();
        std::printf("%6.0f s  %8.1f MiB  %9lld frames\n", s.seconds, s.residentMiB, (long long)s.framesReceived);
        std::fflush(stdout);
    };
    sample();
    QTimer sampler;
    QObject::connect(&sampler, &QTimer::timeout, &app, sample);
    sampler.start(SampleIntervalMs);
    QTimer::singleShot(int(runSeconds * 1000), &app, &QCoreApplication::quit);
    QCoreApplication::exec();
    sampler.stop();
    sample();
    const double wall = double(clock.elapsed()) / 1000.0;
    const double cpu = cpuSeconds() - cpuStart;

    // The sim's count of frames sent, at its exit. Frames still on their way
    // are received before the socket closes.
    sim.write("q\n");
    sim.closeWriteChannel();
    const bool simEnded = sim.waitForFinished(10000);
    simOutput += sim.readAllStandardOutput();
    QCoreApplication::processEvents();
    const QRegularExpression sentPattern(QStringLiteral("telemetry: (\\d+) frames sent"));
    const QRegularExpressionMatch sentMatch = sentPattern.match(QString::fromUtf8(simOutput));
    const qint64 framesSent = sentMatch.hasMatch() ? sentMatch.captured(1).toLongLong() : -1;
    program.reset();

    const Sample& minute = at(samples, 60);
    std::printf(
        "memory: %.1f MiB at 1 min, %.1f MiB at 5 min, %.1f MiB at 10 min (nearest samples %.0f, %.0f, %.0f s), "
        "%.1f MiB at the end\n",
        minute.residentMiB, at(samples, 300).residentMiB, at(samples, 600).residentMiB, minute.seconds,
        at(samples, 300).seconds, at(samples, 600).seconds, samples.constLast().residentMiB);
    std::printf("cpu: %.1f s in %.1f s, %.1f %% of one core\n", cpu, wall, 100.0 * cpu / wall);
    std::printf("frames: %lld received, %lld sent (%.4f)\n", (long long)framesReceived, (long long)framesSent,
                framesSent > 0 ? double(framesReceived) / double(framesSent) : 0.0);

    if (!simEnded || framesSent < 0)
        return fail("vireloop-sim did not report its frames");
    // After the first minute every channel's arrays are in place: memory stays flat.
    double highest = 0;
    for (const Sample& s : std::as_const(samples)) {
        if (s.seconds >= minute.seconds)
            highest = std::max(highest, s.residentMiB);
    }
    if (runSeconds >= 120 && highest - minute.residentMiB > AllowedGrowthMiB)
        return fail("memory still grows after the first minute");
    if (framesReceived < framesSent * 99 / 100)
        return fail("more than 1 % of the frames sent were not received");
    return 0;
}
