/*
 * Measures two separate costs of configuration handling: a single edit of a client layout, and
 * packing and unpacking 1 MiB of data. The edit case builds a realistic tree and connects the
 * write-back, so each edit includes what its signals set off. The packing cases use the same
 * generated payload as a plain memory copy, which serves as their baseline.
 */
#include "Wiring.h"
#include "constants.pb.h"
#include "messages_vireloop.pb.h"
#include "service/configpackage/ConfigPackage.h"
#include "presenter/config/ConfigurationPresenter.h"

#include <QRandomGenerator>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstring>

namespace {

// The fixed seed yields the same letters, a to p, on each call, so the cases that call this
// separately still work on equal data.
QByteArray payloadMiB()
{
    // Text-like data: sixteen symbols, so LZ4 finds a little to do.
    QRandomGenerator gen(42);
    QByteArray data(1 << 20, Qt::Uninitialized);
    for (char& c : data)
        c = static_cast<char>('a' + gen.bounded(16));
    return data;
}

// One Edit of the client layout through the presenter: path resolve, set,
// signals, the copy for configChanged and the write of "client.bin".
void BM_ConfigEditThroughPresenter(benchmark::State& state)
{
    QTemporaryDir dir;
    ConfigurationPresenter presenter(nullptr, QStringLiteral("api"), api::EnumReflectionAnchor_descriptor());
    auto layout = std::make_shared<api::VireloopClientConfig>();
    // Seven groups of eight pages with twelve components each, 672 components in all, give the
    // edit a sizeable layout to work in.
    for (int g = 0; g < 7; ++g) {
        api::GridViewGroup* group = layout->add_gridgroups();
        group->set_name("group " + std::to_string(g));
        for (int p = 0; p < 8; ++p) {
            api::GridView* page = group->add_gridviews();
            page->set_name("page " + std::to_string(p));
            page->set_columns(4);
            page->set_rows(3);
            for (int c = 0; c < 12; ++c)
                page->add_components();
        }
    }
    presenter.setBinaryClientConfiguration(layout);
    // Connected after the layout is set, so signals from that first call do not reach the writer.
    wiring::connectClientConfigWriteBack(presenter, dir.filePath(QStringLiteral("client.bin")));
    quint32 columns = 4;
    for (auto _ : state) {
        // Alternates between 5 and 4, starting from the 4 stored above, so that each edit really
        // changes the value.
        columns = columns == 4 ? 5 : 4;
        presenter.modify(ConfigurationCommand::Edit, QStringLiteral("gridGroups[3].gridViews[5].columns"), columns,
                         ConfigurationPresenter::Client);
    }
    presenter.clearUndoStack();
}
BENCHMARK(BM_ConfigEditThroughPresenter)->Unit(benchmark::kMicrosecond);

void BM_ConfigMemcpy1MiB(benchmark::State& state)
{
    const QByteArray in = payloadMiB();
    QByteArray out(in.size(), Qt::Uninitialized);
    for (auto _ : state) {
        std::memcpy(out.data(), in.constData(), static_cast<size_t>(in.size()));
        benchmark::DoNotOptimize(out.data());
        // Makes the compiler treat the copied bytes as read, so it cannot drop the copy.
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * in.size());
}
BENCHMARK(BM_ConfigMemcpy1MiB)->Unit(benchmark::kMicrosecond);

void BM_ConfigPackage1MiB(benchmark::State& state)
{
    const QByteArray in = payloadMiB();
    for (auto _ : state)
        benchmark::DoNotOptimize(ConfigPackage::packageString(in));
    // Throughput refers to the input size, not to the size of the package.
    state.SetBytesProcessed(state.iterations() * in.size());
}
BENCHMARK(BM_ConfigPackage1MiB)->Unit(benchmark::kMicrosecond);

void BM_ConfigUnpack1MiB(benchmark::State& state)
{
    // Packed once, outside the timed loop.
    const QByteArray package = ConfigPackage::packageString(payloadMiB());
    for (auto _ : state)
        benchmark::DoNotOptimize(ConfigPackage::unpackString(package));
    // Counts the unpacked 1 MiB, so the rate compares directly with the packing case.
    state.SetBytesProcessed(state.iterations() * (1 << 20));
}
BENCHMARK(BM_ConfigUnpack1MiB)->Unit(benchmark::kMicrosecond);

} // namespace
