// Telemetry frame bytes to emitted live value batch, against the bare parse of
// the envelope (TelemetryUpdate::ParseFromArray of the same bytes).
#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QCoreApplication>
#include <QMetaMethod>

#include <lz4.h>

#include <memory>

#include "BenchApplication.h"
#include "links/TelemetryClient.h"
#include "TelemetryFrame.h"
#include "VehicleSimulator.h"
#include "telemetry.pb.h"

namespace {

// Encodes simulated vehicle values into one telemetry frame and times three depths of handling it:
// the envelope alone, envelope and content, and the client's slot through to its signal. Each case
// builds its bytes before the timed loop from two arguments, the value count and the LZ4 flag, and
// afterwards reports throughput and frame size through one shared helper. The same argument grid
// is applied to all three, so their rows can be compared pairwise.
QByteArray frame(int values, bool lz4)
{
    sim::VehicleSimulator simulator(values);
    api::TelemetryContent content;
    for (int i = 0; i < 50; ++i) // moving values, not the start-up constants
        simulator.step(0.05, quint64(i) * 50, content);
    return sim::encodeTelemetryFrame(content, lz4);
}

void setCase(benchmark::State& state, const QByteArray& bytes)
{
    // Counts the encoded length, so for an LZ4 case the throughput refers to the frame as sent,
    // not to the unpacked content.
    state.SetBytesProcessed(int64_t(state.iterations()) * bytes.size());
    state.counters["frameBytes"] = double(bytes.size());
}

void BM_TelemetryEnvelopeParse(benchmark::State& state)
{
    const QByteArray bytes = frame(int(state.range(0)), state.range(1) != 0);
    for (auto _ : state) {
        // A new message per pass, so its construction and allocations are part of the time.
        api::TelemetryUpdate update;
        const bool ok = update.ParseFromArray(bytes.constData(), int(bytes.size()));
        benchmark::DoNotOptimize(ok);
        benchmark::DoNotOptimize(update.payload().data());
    }
    setCase(state, bytes);
}

// For reference: envelope, LZ4 block and content parsed, no batch built.
void BM_TelemetryContentParse(benchmark::State& state)
{
    const QByteArray bytes = frame(int(state.range(0)), state.range(1) != 0);
    for (auto _ : state) {
        api::TelemetryUpdate update;
        update.ParseFromArray(bytes.constData(), int(bytes.size()));
        api::TelemetryContent content;
        // Type 1 is handled as an LZ4 block; any other type is parsed directly as serialized
        // content.
        if (update.payloadtype() == 1) {
            const std::unique_ptr<char[]> buffer(new char[update.payloadrawsize()]);
            // An LZ4 block does not carry its unpacked length, so the envelope's raw size sets the
            // buffer capacity, and the returned size tells the parser how much to read.
            const int size = LZ4_decompress_safe(update.payload().data(), buffer.get(), int(update.payload().size()),
                                                 int(update.payloadrawsize()));
            content.ParseFromArray(buffer.get(), size);
        } else {
            content.ParseFromString(update.payload());
        }
        benchmark::DoNotOptimize(content.channels_size());
    }
    setCase(state, bytes);
}

void BM_TelemetryClientFrameToBatch(benchmark::State& state)
{
    bench::ensureApplication();
    const QByteArray bytes = frame(int(state.range(0)), state.range(1) != 0);
    TelemetryClient client;
    qsizetype received = 0;
    QObject::connect(
        &client, &TelemetryClient::liveValuesReceived,
        [&](qulonglong, const QList<std::pair<KorvanId, QVariant>>& values) { received += values.size(); });
    const QMetaObject* meta = client.metaObject();
    // The signature must match the slot's normalized form. Otherwise the index is -1, the invoke
    // calls fail and the count checked below stays too low.
    const QMetaMethod slot = meta->method(meta->indexOfSlot("onBinaryMessageReceived(QByteArray)"));
    // A direct connection runs the slot inside this call, so its work falls within the timed pass.
    for (auto _ : state)
        slot.invoke(&client, Qt::DirectConnection, Q_ARG(QByteArray, bytes));
    // With 300 values and 1000 iterations at least 300000 must have arrived; more than that is
    // accepted.
    if (received < qsizetype(state.iterations()) * state.range(0))
        state.SkipWithError("frames gave fewer values than expected");
    setCase(state, bytes);
}

void frameCases(benchmark::internal::Benchmark* b)
{
    b->ArgNames({"values", "lz4"});
    for (const int lz4 : {0, 1}) {
        for (const int values : {50, 300, 2000})
            b->Args({values, lz4});
    }
}

} // namespace

BENCHMARK(BM_TelemetryEnvelopeParse)->Apply(frameCases);
BENCHMARK(BM_TelemetryContentParse)->Apply(frameCases);
BENCHMARK(BM_TelemetryClientFrameToBatch)->Apply(frameCases);
