// Live value chain: one batch through dispatcher, filter, mux, both stores and
// the throttle, against a plain loop that copies the same batch into a hash.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QHash>
#include <QStandardItemModel>

#include <algorithm>

#include "BenchApplication.h"
#include "LiveChainStages.h"
#include "live/LiveDataFilter.h"
#include "live/LiveDataMux.h"
#include "live/LiveDataThrottle.h"
#include "presenter/channels/BossModelFilter.h"
#include "presenter/live/LiveValueDispatcher.h"
#include "presenter/live/RealtimeChannelData.h"
#include "core/LiveValueBatch.h"
#include "service/channels/ChannelManager.h"

namespace {

// Ids count up from 16777216 plus offset, while values depend on the place in the batch alone.
// makeBatch(4, 2) gives ids 16777218 to 16777221 with values 0, 0.5, 1 and 1.5, so an id shared by
// two batches of different offset carries different values.
LiveValueList makeBatch(int size, int offset = 0)
{
    LiveValueList batch;
    batch.reserve(size);
    for (int i = 0; i < size; ++i)
        batch.append({KorvanId(KorvanId::Raw(16777216 + offset + i)), QVariant(double(i) * 0.5)});
    return batch;
}

// The baseline. The hash outlives the iterations, so after the first pass each insert overwrites
// an existing entry and the table no longer grows.
void BM_BatchCopyIntoHash(benchmark::State& state)
{
    const LiveValueList batch = makeBatch(int(state.range(0)));
    QHash<KorvanId, QVariant> hash;
    for (auto _ : state) {
        for (const auto& [id, value] : batch)
            hash.insert(id, value);
        benchmark::DoNotOptimize(hash);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_BatchCopyIntoHash)->Arg(300)->Arg(2000);

// The stages live in one thread, so their default connections are direct calls: when
// updateLiveValues returns, whatever passed the filter and mux is already pending in the throttle.
void BM_LiveChainBatch(benchmark::State& state)
{
    bench::ensureApplication();
    ChannelManager channels;
    bench::LiveChainStages chain(&channels);

    // range(1) 1: every batch names the channels in another order, so no
    // stage finds a channel by its place in the batch before.
    QList<LiveValueList> batches{makeBatch(int(state.range(0)))};
    if (state.range(1) != 0) {
        for (int shift = 1; shift < 8; ++shift) {
            LiveValueList moved = batches.constFirst();
            // Same ids and values, started from another place: shift 3 begins with the 22nd value.
            // The largest rotation is 49, so a batch must hold at least that many values; the
            // smallest size used is 300.
            std::rotate(moved.begin(), moved.begin() + shift * 7, moved.end());
            batches.append(moved);
        }
    }
    qulonglong stamp = 0;
    for (auto _ : state) {
        // The stamp is both timestamp and batch selector: with eight batches, stamp 9 picks batch
        // 1; with a single batch the index stays 0.
        chain.dispatcher.updateLiveValues(stamp, batches.at(qsizetype(stamp % quint64(batches.size()))));
        ++stamp;
        // One batch per tick, as at frame rates up to the throttle's.
        QMetaObject::invokeMethod(&chain.throttle, "outputTick");
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_LiveChainBatch)->Args({300, 0})->Args({2000, 0})->Args({2000, 1})->ArgNames({"values", "moving"});

// A tick that merges range(1) pending batches of range(0) values; half the ids
// of each batch are shared with its neighbour.
void BM_ThrottleTick(benchmark::State& state)
{
    bench::ensureApplication();
    const int size = int(state.range(0));
    const int pendingCount = int(state.range(1));
    QList<LiveValueList> batches;
    // Each batch starts half a size after the one before. At size 300 they start at 0, 150, 300
    // and so on, so four batches hold 1200 values but merge to 300 + 3 * 150 = 750 ids.
    for (int b = 0; b < pendingCount; ++b)
        batches.append(makeBatch(size, b * size / 2));

    LiveDataThrottle throttle;
    for (auto _ : state) {
        // A tick empties the queue, so it has to be refilled for each iteration; the pause keeps
        // that out of the measured time.
        state.PauseTiming();
        for (const LiveValueList& batch : batches)
            throttle.inputValues(1, batch);
        state.ResumeTiming();
        // The slot is private, so it is called by name through the meta-object system.
        QMetaObject::invokeMethod(&throttle, "outputTick");
    }
    // Counts the values going in, before repeated ids are dropped.
    state.SetItemsProcessed(state.iterations() * size * pendingCount);
}
BENCHMARK(BM_ThrottleTick)->ArgsProduct({{300, 2000}, {2, 4, 8}});

void BM_BossModelFilterRefilter(benchmark::State& state)
{
    bench::ensureApplication();
    QStandardItemModel source;
    source.setItemRoleNames({{Qt::UserRole, "name"}});
    const QStringList words{QStringLiteral("Engine"), QStringLiteral("Speed"),    QStringLiteral("Front"),
                            QStringLiteral("Oil"),    QStringLiteral("Pressure"), QStringLiteral("Temperature")};
    for (int i = 0; i < 3000; ++i) {
        auto* item = new QStandardItem;
        // Two words and the row number: row 8 takes words 2 and 1 and becomes "Front Speed 8". The
        // number keeps each text unique, while the words repeat every 36 rows.
        item->setData(words.at(i % 6) + QLatin1Char(' ') + words.at((i / 6) % 6) + QLatin1Char(' ')
                          + QString::number(i),
                      Qt::UserRole);
        source.appendRow(item);
    }
    BossModelFilter filter;
    // classBegin and componentComplete bracket the property setup, as the QML engine does for an
    // element it creates.
    filter.classBegin();
    filter.setSourceModel(&source);
    filter.set_filterTextRoleName(QStringLiteral("name"));
    filter.componentComplete();
    const QStringList patterns{QStringLiteral("eng"), QStringLiteral("oil pre"), QStringLiteral("s")};
    int i = 0;
    for (auto _ : state) {
        // Neighbouring patterns differ, also where the list wraps, so no iteration sets the
        // pattern already in place.
        filter.set_pattern(patterns.at(i++ % patterns.size()));
        filter.invalidate(); // what the debounce timer's timeout does
        benchmark::DoNotOptimize(filter.rowCount());
    }
    state.SetItemsProcessed(state.iterations() * 3000);
}
BENCHMARK(BM_BossModelFilterRefilter);

// What every keystroke costs: the sort of the rows shown, without re-filtering.
void BM_BossModelFilterResort(benchmark::State& state)
{
    bench::ensureApplication();
    QStandardItemModel source;
    source.setItemRoleNames({{Qt::UserRole, "name"}});
    for (int i = 0; i < 3000; ++i) {
        auto* item = new QStandardItem;
        // Each row contains "Engine", so apart from case all three patterns occur in every row;
        // what differs is whether the word stands first or after "Front ".
        item->setData((i % 2 ? QStringLiteral("Front Engine ") : QStringLiteral("Engine Speed ")) + QString::number(i),
                      Qt::UserRole);
        source.appendRow(item);
    }
    BossModelFilter filter;
    filter.classBegin();
    filter.setSourceModel(&source);
    filter.set_filterTextRoleName(QStringLiteral("name"));
    filter.componentComplete();
    filter.set_pattern(QStringLiteral("e"));
    // Done once before timing; the loop below changes the pattern without calling invalidate.
    filter.invalidate();
    const QStringList patterns{QStringLiteral("en"), QStringLiteral("eng"), QStringLiteral("e")};
    int i = 0;
    for (auto _ : state) {
        filter.set_pattern(patterns.at(i++ % patterns.size()));
        benchmark::DoNotOptimize(filter.index(0, 0));
    }
    state.SetItemsProcessed(state.iterations() * filter.rowCount());
}
BENCHMARK(BM_BossModelFilterResort);

} // namespace
