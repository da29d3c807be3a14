// The grid page at work: per iteration one batch of 48 channel values into
// RealtimeChannelData and one frame of a page showing 48 gauges (6 rows by 8
// columns) on those channels, rendered by Qt Quick's software renderer into
// an image, against the same batch and frame of a page without grids.

#include <benchmark/benchmark.h>

#include <cmath>

#include "GridLayout.h"
#include "QuickPage.h"
#include "VehicleSimulator.h"
#include "presenter/live/RealtimeChannelData.h"

namespace {

constexpr int kRows = 6;
constexpr int kColumns = 8;
constexpr int kChannels = kRows * kColumns;

// A window with a DataGridView over its own presenter, catalogue and value
// store; with gauges, one group whose grid shows the 48 channels.
struct GridPage : bench::QuickPage
{
    explicit GridPage(bool withGauges)
    {
        if (withGauges)
            makeGrid();
        engine.rootContext()->setContextProperty(QStringLiteral("realtimeChannelData"), &values);
        show("DataGridView");
        feed();
        window.grabWindow();
    }

    void makeGrid() { bench::addGridGroup(config, kRows, kColumns, ids); }

    // Every channel once with a new value.
    void feed()
    {
        ++step;
        QList<std::pair<KorvanId, QVariant>> batch;
        batch.reserve(kChannels);
        for (int i = 0; i < kChannels; ++i)
            batch.append({KorvanId(ids.at(i)), QVariant(100.0 * std::sin(0.01 * step + i))});
        values.realtimeChannelValuesUpdate(qulonglong(step), batch);
    }

    template <bool WithGauges>
    static GridPage& instance()
    {
        static GridPage* page = new GridPage(WithGauges);
        return *page;
    }

    RealtimeChannelData values{&channels};
    const QList<quint32> ids = sim::VehicleSimulator(kChannels).channelIds();
    int step = 0;
};

template <bool WithGauges>
void runFrames(benchmark::State& state)
{
    GridPage& page = GridPage::instance<WithGauges>();
    for (auto _ : state) {
        page.feed();
        QImage frame = page.window.grabWindow();
        benchmark::DoNotOptimize(frame.constBits());
    }
    // The share of the 40 ms between two throttle ticks at 25 Hz.
    state.counters["shareOf40ms"] = benchmark::Counter(double(state.iterations()) * 0.040,
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_GridFrameEmptyPage(benchmark::State& state)
{
    runFrames<false>(state);
}
BENCHMARK(BM_GridFrameEmptyPage)->Unit(benchmark::kMillisecond);

void BM_GridFrame48Gauges(benchmark::State& state)
{
    runFrames<true>(state);
}
BENCHMARK(BM_GridFrame48Gauges)->Unit(benchmark::kMillisecond);

} // namespace
