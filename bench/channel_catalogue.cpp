// The channel catalogue's per-value queries against the bare hash lookup and
// number formatting they are made of, loading the shipped channel database
// in each language against loading it in English, and one units override
// with its refresh against bringing every channel's units up to date.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFile>
#include <QHash>
#include <QLoggingCategory>
#include <QTemporaryDir>

#include <memory>

#include "AllocationCounter.h"
#include "BenchApplication.h"
#include "presenter/channels/ChannelCatalogue.h"
#include "presenter/channels/ChannelListModel.h"
#include "service/channels/ChannelManager.h"

namespace {

constexpr KorvanId::Raw kEngineSpeed = 16777316; // rpm, 0 places
constexpr KorvanId::Raw kCoolant = 16777317; // °C, 1 place
constexpr KorvanId::Raw kGear = 16777328; // enumeration text

// One catalogue over a private copy of the shipped database, loaded once.
struct Catalogue
{
    QTemporaryDir dir;
    std::unique_ptr<ChannelCatalogue> manager;

    Catalogue()
    {
        bench::ensureApplication();
        qputenv("XDG_DATA_HOME", dir.filePath("data").toUtf8());
        QFile::copy(QStringLiteral(VIRELOOP_CHANNELS_DB), dir.filePath("channels.db"));
        manager = std::make_unique<ChannelCatalogue>();
        manager->setChannelsDatabaseFilePath(dir.filePath("channels.db"));
        manager->setPreferencesDatabaseFilePath(dir.filePath("prefs.db"));
        // Every load logs its progress; keep the benchmark output readable.
        QLoggingCategory::setFilterRules(QStringLiteral("default.info=false"));
        manager->loadFixedChannelsFromDatabaseFile();
    }

    static Catalogue& instance()
    {
        static Catalogue catalogue;
        return catalogue;
    }
};

void reportAllocations(benchmark::State& state, std::uint64_t before)
{
    if (bench::allocationCountingAvailable())
        state.counters["allocsPerCall"] = double(bench::allocationCount() - before) / double(state.iterations());
}

void BM_HashLookupBaseline(benchmark::State& state)
{
    QHash<KorvanId, int> index;
    const ChannelCatalogue& m = *Catalogue::instance().manager;
    for (int i = 0; i < m.fixedChannelsAndEvents()->rowCount(); ++i)
        index.insert(KorvanId(m.fixedChannelsAndEvents()->index(i).data(256).toUInt()), i);
    const std::uint64_t before = bench::allocationCount();
    for (auto _ : state)
        benchmark::DoNotOptimize(index.value(KorvanId(kEngineSpeed)));
    reportAllocations(state, before);
}
BENCHMARK(BM_HashLookupBaseline);

void BM_FindChannel(benchmark::State& state)
{
    const ChannelCatalogue& m = *Catalogue::instance().manager;
    const std::uint64_t before = bench::allocationCount();
    for (auto _ : state)
        benchmark::DoNotOptimize(m.findChannel(KorvanId(kEngineSpeed)));
    reportAllocations(state, before);
}
BENCHMARK(BM_FindChannel);

void BM_LowpassTimeConstant(benchmark::State& state)
{
    const ChannelCatalogue& m = *Catalogue::instance().manager;
    const std::uint64_t before = bench::allocationCount();
    for (auto _ : state)
        benchmark::DoNotOptimize(m.lowpassTimeConstant(KorvanId(kEngineSpeed)));
    reportAllocations(state, before);
}
BENCHMARK(BM_LowpassTimeConstant);

// The irreducible part of a display text: formatting the number.
void BM_NumberFormatBaseline(benchmark::State& state)
{
    const QVariant value(93.25);
    const std::uint64_t before = bench::allocationCount();
    for (auto _ : state)
        benchmark::DoNotOptimize(QString::number(value.toDouble(), 'f', 1));
    reportAllocations(state, before);
}
BENCHMARK(BM_NumberFormatBaseline);

void BM_DisplayValue(benchmark::State& state)
{
    ChannelCatalogue& m = *Catalogue::instance().manager;
    const KorvanId::Raw id = KorvanId::Raw(state.range(0));
    const QVariant value(id == kGear ? QVariant(3) : QVariant(93.25));
    const std::uint64_t before = bench::allocationCount();
    for (auto _ : state)
        benchmark::DoNotOptimize(m.displayValue(id, value, true));
    reportAllocations(state, before);
}
BENCHMARK(BM_DisplayValue)->Arg(kCoolant)->Arg(kEngineSpeed)->Arg(kGear);

void BM_LoadShippedDatabase(benchmark::State& state)
{
    static const char* const languages[] = {"en", "ja", "es", "zh", "fr", "de"};
    ChannelCatalogue& m = *Catalogue::instance().manager;
    m.setLanguage(QString::fromLatin1(languages[state.range(0)]));
    for (auto _ : state)
        m.loadFixedChannelsFromDatabaseFile();
    state.SetLabel(languages[state.range(0)]);
    state.counters["channels"] = double(m.fixedChannelsAndEvents()->rowCount());
    m.setLanguage(QStringLiteral("en"));
}
BENCHMARK(BM_LoadShippedDatabase)->DenseRange(0, 5)->Unit(benchmark::kMillisecond);

// The baseline of a units change: the units of every channel recomputed, as
// a full load does.
void BM_ApplyUnitOverridesAllChannels(benchmark::State& state)
{
    ChannelCatalogue& m = *Catalogue::instance().manager;
    QList<ChannelDefinition> channels = m.loadNewChannels();
    for (auto _ : state) {
        m.applyUnitOverrides(channels);
        benchmark::DoNotOptimize(channels.data());
    }
    state.counters["channels"] = double(channels.size());
}
BENCHMARK(BM_ApplyUnitOverridesAllChannels)->Unit(benchmark::kMicrosecond);

// One user change: store the override of coolant's base id and refresh its
// records, alternating °C and °F so that every call changes the unit.
void BM_OverrideChannelUnit(benchmark::State& state)
{
    ChannelCatalogue& m = *Catalogue::instance().manager;
    const uint baseId = kCoolant & 0xFFFFu;
    bool fahrenheit = false;
    for (auto _ : state) {
        fahrenheit = !fahrenheit;
        m.overrideChannelUnit(baseId, fahrenheit ? QStringLiteral("°F") : QStringLiteral("°C"));
    }
    benchmark::DoNotOptimize(m.units(kCoolant));
}
BENCHMARK(BM_OverrideChannelUnit)->Unit(benchmark::kMicrosecond);

// A refresh of every channel row of the base view, as a reset of all filters runs.
void BM_ReloadAllLowpassOverrides(benchmark::State& state)
{
    ChannelCatalogue& m = *Catalogue::instance().manager;
    for (auto _ : state)
        m.reloadLowpassFilterOverrides();
}
BENCHMARK(BM_ReloadAllLowpassOverrides)->Unit(benchmark::kMicrosecond);

} // namespace
