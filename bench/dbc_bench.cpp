// DBC import figures: reading a generated file of 250 messages with 8 signals
// each (2000 signals) into an Rx message group, without a catalogue and with
// the shipped channel catalogue (which every signal name is looked up in),
// against reading the same file's lines with QTextStream alone.

#include "BenchApplication.h"
#include "service/channels/ChannelManager.h"
#include "service/configfiles/DbcFile.h"

#include <QFile>
#include <QLoggingCategory>
#include <QTemporaryDir>
#include <QTextStream>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int kMessages = 250;
constexpr int kSignalsPerMessage = 8;
// Serves both as the count each import must reach and as the items per iteration, so changing
// either factor keeps the check and the rate in step.
constexpr int kSignals = kMessages * kSignalsPerMessage;

// Input shared by the DBC benchmarks. The generated file and the catalogue's folder live as long
// as this object, because QTemporaryDir removes its folder when destroyed.
struct DbcBench
{
    DbcBench()
    {
        bench::ensureApplication();
        // Applies to the whole process; it keeps info messages of the default category out of the
        // timed imports.
        QLoggingCategory::setFilterRules(QStringLiteral("default.info=false"));
        path = dir.filePath(QStringLiteral("generated.dbc"));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
            qFatal("cannot write %s", qPrintable(path));
        // Declared after the file, so it is destroyed first and flushes its buffer while the file
        // is still open. The text is complete on disk only once the constructor has returned.
        QTextStream out(&file);
        out << "VERSION \"\"\n\nNS_ :\nCM_\nBA_\nVAL_\n\nBS_:\n\nBU_: ECU Dash\n\n";
        for (int m = 0; m < kMessages; ++m) {
            out << "BO_ " << 256 + m << " Message" << m << ": 8 ECU\n";
            for (int s = 0; s < kSignalsPerMessage; ++s) {
                // Each signal fills one byte of its own. Odd ones are big-endian and start at the
                // byte's top bit, even ones at its lowest: signal 1 starts at 15, signal 2 at 16.
                // Signals 0, 3 and 6 are signed.
                const bool motorola = s % 2;
                out << " SG_ Signal" << m << '_' << s << " : " << (motorola ? s * 8 + 7 : s * 8) << "|8@"
                    << (motorola ? '0' : '1') << (s % 3 ? '+' : '-') << " (0.25," << -s * 10
                    << ") [0|255] \"kPa\" Dash\n";
            }
            out << '\n';
        }
        for (int m = 0; m < kMessages; m += 10)
            out << "CM_ BO_ " << 256 + m << " \"Message " << m << "\";\n";
        out << "VAL_ 256 Signal0_0 0 \"Off\" 1 \"On\" ;\n";

        catalogueDir.reset(new QTemporaryDir);
        // Set before the manager is constructed, so that data locations Qt derives from this
        // variable from then on lie in the temporary folder.
        qputenv("XDG_DATA_HOME", catalogueDir->filePath("data").toUtf8());
        // The manager works on a copy, which leaves the shipped database as it is. Both paths are
        // set before the channels are loaded.
        QFile::copy(QStringLiteral(VIRELOOP_CHANNELS_DB), catalogueDir->filePath("channels.db"));
        catalogue = std::make_unique<ChannelManager>();
        catalogue->setChannelsDatabaseFilePath(catalogueDir->filePath("channels.db"));
        catalogue->setPreferencesDatabaseFilePath(catalogueDir->filePath("prefs.db"));
        catalogue->loadFixedChannelsFromDatabaseFile();
    }

    // Built on the first call and reused afterwards. The callers ask for it ahead of their timed
    // loops, so generating the file is not measured.
    static DbcBench& instance()
    {
        static DbcBench data;
        return data;
    }

    QTemporaryDir dir;
    QString path;
    // Declared before the catalogue because members are destroyed in reverse order: the manager
    // goes first, then the folder holding its databases.
    std::unique_ptr<QTemporaryDir> catalogueDir;
    std::unique_ptr<ChannelManager> catalogue;
};

int signalCount(const api::CanRxMessageGroup& group)
{
    int count = 0;
    for (const api::CanRxConfig& message : group.configs())
        count += message.signalconfigs_size();
    return count;
}

// A null catalogue means importing without name lookup. The signal count is checked in every
// iteration, so an import that drops even one of the 2000 signals is reported as an error instead
// of as a fast run.
void importRx(benchmark::State& state, ChannelManagerCommon* catalogue)
{
    const DbcBench& data = DbcBench::instance();
    for (auto _ : state) {
        const auto group = DbcFile::importRxGroup(data.path, catalogue, {});
        if (!group || signalCount(*group) != kSignals)
            state.SkipWithError("the import lost signals");
        benchmark::DoNotOptimize(group.get());
    }
    state.SetItemsProcessed(state.iterations() * kSignals);
}

void BM_DbcImport2000Signals(benchmark::State& state)
{
    importRx(state, nullptr);
}
BENCHMARK(BM_DbcImport2000Signals)->Unit(benchmark::kMillisecond);

void BM_DbcImport2000SignalsWithCatalogue(benchmark::State& state)
{
    importRx(state, DbcBench::instance().catalogue.get());
}
BENCHMARK(BM_DbcImport2000SignalsWithCatalogue)->Unit(benchmark::kMillisecond);

// Baseline: the file's lines through QTextStream, nothing else.
void BM_DbcReadLinesBaseline(benchmark::State& state)
{
    const DbcBench& data = DbcBench::instance();
    for (auto _ : state) {
        QFile file(data.path);
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
            state.SkipWithError("cannot open the file");
        QTextStream in(&file);
        qsizetype characters = 0;
        QString line;
        while (in.readLineInto(&line))
            characters += line.size();
        benchmark::DoNotOptimize(characters);
    }
    // Counts signals, although lines are read, so that its rate compares directly with those of
    // the imports.
    state.SetItemsProcessed(state.iterations() * kSignals);
}
BENCHMARK(BM_DbcReadLinesBaseline)->Unit(benchmark::kMillisecond);

} // namespace
