// vireloop-soak: the program's window, built and wired by the program's own
// composition, connected from the File menu to a separate vireloop-sim streaming
// 2000 channels at 50 frames a second with LZ4. First it shows a grid page of
// 48 gauges and then a logging page of three time plots of eight channels, for
// --page-seconds each, and reports the processor time of the GUI thread, the
// render thread and the whole process on each, beside the cost of the live
// chain and the logger for the same batches measured in the same process
// afterwards, and the frames drawn per second on each. Then it runs on for
// --seconds, samples the resident memory every 10 s, and at the end reports
// memory at 1, 5 and 10 minutes, CPU use and the frames received against those
// sent. Fails when memory still grows once the logger's arrays are in place
// (after the first minute), or when frames are lost.
//
//   xvfb-exec.sh vireloop-soak [--seconds N] [--page-seconds N] [--sim PATH] [--channels N] [--rate F]
#include "Composition.h"
#include "GridLayout.h"
#include "LiveChainStages.h"
#include "Startup.h"
#include "platform/CredentialStore.h"
#include "view/KvQuickView.h"

#include <QApplication>
#include <QDirIterator>
#include <QFileInfo>
#include <QHash>
#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QQuickItem>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <sys/resource.h>
#include <time.h>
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

// Processor time (user and system) of the threads of this process, by thread
// id, and of the whole process, in seconds, from /proc/self/task.
struct ThreadTimes
{
    QHash<qint64, double> seconds;
    QHash<qint64, QByteArray> names;
    double process = 0;
};

// utime and stime of a /proc stat line; the name in parentheses may hold blanks.
double statSeconds(const QByteArray& stat, QByteArray* name = nullptr)
{
    const qsizetype open = stat.indexOf('(');
    const qsizetype close = stat.lastIndexOf(')');
    if (open < 0 || close < open)
        return 0;
    if (name)
        *name = stat.mid(open + 1, close - open - 1);
    const QList<QByteArray> fields = stat.mid(close + 2).split(' ');
    // After the name: state is field 3 of the line, utime 14 and stime 15.
    if (fields.size() < 13)
        return 0;
    return double(fields[11].toLongLong() + fields[12].toLongLong()) / double(sysconf(_SC_CLK_TCK));
}

QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

ThreadTimes threadTimes()
{
    ThreadTimes times;
    times.process = statSeconds(readAll(QStringLiteral("/proc/self/stat")));
    QDirIterator tasks(QStringLiteral("/proc/self/task"), QDir::Dirs | QDir::NoDotAndDotDot);
    while (tasks.hasNext()) {
        const QString dir = tasks.next();
        const qint64 tid = QFileInfo(dir).fileName().toLongLong();
        QByteArray name;
        times.seconds.insert(tid, statSeconds(readAll(dir + QStringLiteral("/stat")), &name));
        times.names.insert(tid, name);
    }
    return times;
}

// The time a thread used between two readings; a thread that ended in
// between counts with what it had used at the first.
double used(const ThreadTimes& before, const ThreadTimes& after, qint64 tid)
{
    return after.seconds.value(tid, before.seconds.value(tid)) - before.seconds.value(tid);
}

double threadCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

struct PageCost
{
    QString page;
    double gui = 0;
    double render = 0;
    double process = 0;
    // Frames the window drew per second of data.
    double frames = 0;
};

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

constexpr int GridRows = 8;
constexpr int GridColumns = 6;
constexpr int GridGauges = GridRows * GridColumns;
constexpr int Plots = 3;
constexpr int ChannelsPerPlot = 8;

void makePages(ConfigurationPresenter& config, const QList<quint32>& ids)
{
    using Cmd = ConfigurationCommand::Cmd;
    const auto modify = [&](Cmd cmd, const QString& path, const QVariant& value = {}) {
        config.modify(cmd, path, value, ConfigurationPresenter::Client);
    };
    bench::addGridGroup(config, GridRows, GridColumns, ids);

    const QString page = QStringLiteral("loggingGroups[0].pages[0]");
    modify(Cmd::Append, QStringLiteral("loggingGroups"));
    modify(Cmd::Resize, QStringLiteral("loggingGroups[0].pages"), 1);
    modify(Cmd::Resize, page + QStringLiteral(".components"), Plots);
    for (int p = 0; p < Plots; ++p) {
        const QString component = page + QStringLiteral(".components[%1]").arg(p);
        modify(Cmd::Edit, component + QStringLiteral(".type"), 7);
        modify(Cmd::Edit, component + QStringLiteral(".splitRatio"), 1.0 / Plots);
        for (int c = 0; c < ChannelsPerPlot; ++c)
            modify(Cmd::Edit, component + QStringLiteral(".timePlot.channelId%1").arg(c + 1),
                   ids.at(p * ChannelsPerPlot + c));
    }
}

struct DataCost
{
    double chain = 0;
    double logger = 0;
};

// Seconds of this thread's processor time per batch for the live chain (as
// the live chain benchmark joins it) and for the logger's push.
DataCost dataCost(const DataLogger::Batch& batch)
{
    ChannelManager channels;
    bench::LiveChainStages chain(&channels);
    DataLogger logger(&channels);

    constexpr int Warm = 100;
    constexpr int Measured = 1000;
    DataCost cost;
    qulonglong stamp = 1000;
    for (int round = 0; round < Warm + Measured; ++round) {
        const double start = threadCpuSeconds();
        chain.dispatcher.updateLiveValues(stamp, batch);
        QMetaObject::invokeMethod(&chain.throttle, "outputTick");
        const double chained = threadCpuSeconds();
        logger.logValues(stamp, batch);
        const double logged = threadCpuSeconds();
        stamp += 20;
        if (round >= Warm) {
            cost.chain += chained - start;
            cost.logger += logged - chained;
        }
    }
    cost.chain /= Measured;
    cost.logger /= Measured;
    return cost;
}

} // namespace

int main(int argc, char** argv)
{
    // A private home: the soak never touches the user's settings.
    QTemporaryDir home;
    for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"})
        qputenv(name, home.filePath(QString::fromLatin1(name)).toUtf8());
    qputenv("LANG", "C.UTF-8");
    // The program's own start: its surface format and fonts shape every frame.
    startup::prepareProcess();
    const auto cleanup = qScopeGuard(startup::cleanupProcess);
    QApplication app(argc, argv);
    startup::setIdentity();
    startup::setSurfaceFormat();
    startup::loadFonts();

    QCommandLineParser parser;
    const QCommandLineOption secondsOption(QStringLiteral("seconds"), QStringLiteral("Run time."), QStringLiteral("s"),
                                           QStringLiteral("600"));
    const QCommandLineOption simOption(QStringLiteral("sim"), QStringLiteral("The vireloop-sim program."),
                                       QStringLiteral("path"), QStringLiteral(VIRELOOP_SIM));
    const QCommandLineOption channelsOption(QStringLiteral("channels"), QStringLiteral("Channels per frame."),
                                            QStringLiteral("n"), QStringLiteral("2000"));
    const QCommandLineOption rateOption(QStringLiteral("rate"), QStringLiteral("Frames per second."),
                                        QStringLiteral("f"), QStringLiteral("50"));
    const QCommandLineOption pageSecondsOption(QStringLiteral("page-seconds"),
                                               QStringLiteral("Time measured on each page."), QStringLiteral("s"),
                                               QStringLiteral("20"));
    parser.addOptions({secondsOption, pageSecondsOption, simOption, channelsOption, rateOption});
    parser.addHelpOption();
    parser.process(app);
    const double runSeconds = parser.value(secondsOption).toDouble();
    const double pageSeconds = parser.value(pageSecondsOption).toDouble();
    const double rate = parser.value(rateOption).toDouble();
    if (runSeconds < 0 || pageSeconds < 5 || rate <= 0)
        return fail("--seconds takes 0 or more, --page-seconds 5 or more, --rate more than 0");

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
    DataLogger::Batch lastBatch;
    QObject::connect(&program->telemetry, &TelemetryClient::liveValuesReceived, &app,
                     [&](qulonglong, const DataLogger::Batch& values) {
                         ++framesReceived;
                         lastBatch = values;
                     });
    if (!QTest::qWaitFor([&] { return !lastBatch.isEmpty(); }, 10000))
        return fail("no values arrived");

    // The pages: one grid of 8 rows by 6 columns of gauges, one logging page
    // of three plots of eight channels, on the channels the sim sends.
    QList<quint32> ids;
    for (const auto& [id, value] : std::as_const(lastBatch))
        ids.append(id.raw());
    if (ids.size() < GridGauges)
        return fail("the sim sends fewer channels than the grid has gauges");
    makePages(program->config, ids);

    QList<PageCost> costs;
    for (const QString& page : {QStringLiteral("grid"), QStringLiteral("plots")}) {
        program->settings.set_windowType0(page);
        // Pages and their scene graph built, the legends made.
        QTest::qWait(3000);
        const qint64 framesBefore = framesReceived;
        const ThreadTimes before = threadTimes();
        int framesDrawn = 0;
        const QMetaObject::Connection counting =
            QObject::connect(window, &QQuickWindow::frameSwapped, &app, [&framesDrawn] { ++framesDrawn; });
        QTest::qWait(int(pageSeconds * 1000));
        const ThreadTimes after = threadTimes();
        QObject::disconnect(counting);
        const double dataSeconds = double(framesReceived - framesBefore) / rate;
        if (dataSeconds <= 0)
            return fail("no frames arrived while a page was measured");
        PageCost cost{page};
        for (auto it = after.names.cbegin(); it != after.names.cend(); ++it) {
            if (it.key() == qint64(getpid()))
                cost.gui = used(before, after, it.key());
            else if (it.value().startsWith("QSGRenderThread"))
                cost.render += used(before, after, it.key());
        }
        cost.process = after.process - before.process;
        cost.gui /= dataSeconds;
        cost.render /= dataSeconds;
        cost.process /= dataSeconds;
        cost.frames = framesDrawn / dataSeconds;
        costs.append(cost);
    }
    program->settings.set_windowType0(QStringLiteral("grid"));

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

    // What the data itself costs: the live chain and the logger on the last
    // received batch, batch after batch, as their benchmarks measure them.
    const DataCost data = dataCost(lastBatch);
    std::printf("data: chain %.3f ms, logger %.3f ms per batch of %lld values\n", 1000.0 * data.chain,
                1000.0 * data.logger, (long long)lastBatch.size());
    const double dataShare = 100.0 * (data.chain + data.logger) * rate;
    for (const PageCost& cost : std::as_const(costs))
        std::printf("page %s: gui %.1f%% render %.1f%% process %.1f%% data %.1f%%\n", qPrintable(cost.page),
                    100.0 * cost.gui, 100.0 * cost.render, 100.0 * cost.process, dataShare);
    for (const PageCost& cost : std::as_const(costs))
        std::printf("page %s: %.1f frames drawn per second\n", qPrintable(cost.page), cost.frames);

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
