// Live values through the data-stream reader from an in-process device
// service, against parsing the same messages from bytes in a loop; and the
// CAN monitor's addMessage for 512 identifiers per device, against inserting
// the same keys into a QMap.
#include <benchmark/benchmark.h>

#include <QMap>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "BenchApplication.h"
#include "DeviceService.h"
#include "VehicleSimulator.h"
#include "messages.pb.h"
#include "presenter/canmonitor/CanMessageListModel.h"
#include "service/devicelink/DataStreamMessages.h"
#include "service/devicelink/DataStreams.h"
#include "telemetry.pb.h"

namespace {

constexpr int MessagesPerIteration = 200;

// Moving values of the simulated vehicle, as a device would stream them.
std::vector<api::SignalValues> liveMessages(int values)
{
    // Each step advances the vehicle by 0.02 s and the timestamps by the same 20 ms, so message
    // 199 carries 3980.
    sim::VehicleSimulator simulator(values);
    std::vector<api::SignalValues> messages;
    for (int i = 0; i < MessagesPerIteration; ++i) {
        api::TelemetryContent content;
        simulator.step(0.02, quint64(i) * 20, content);
        api::SignalValues& message = messages.emplace_back();
        message.set_timestamp(quint64(i) * 20);
        for (const api::ChannelUpdate& update : content.channels()) {
            api::SignalValue* value = message.add_livevalue();
            value->set_channelid(update.channel_id());
            value->set_value(update.value());
        }
    }
    return messages;
}

void BM_SignalValuesParse(benchmark::State& state)
{
    // Serialized ahead of the loop, which leaves only parsing in the timing. One message object
    // takes every parse, since ParseFromString clears it first.
    std::vector<std::string> bytes;
    for (const api::SignalValues& message : liveMessages(int(state.range(0))))
        bytes.push_back(message.SerializeAsString());
    api::SignalValues message;
    qint64 values = 0;
    for (auto _ : state) {
        for (const std::string& frame : bytes) {
            message.ParseFromString(frame);
            values += message.livevalue_size();
        }
        benchmark::DoNotOptimize(values);
    }
    state.SetItemsProcessed(values);
    state.counters["valuesPerSecond"] = benchmark::Counter(double(values), benchmark::Counter::kIsRate);
}

void BM_DataStreamsLiveValues(benchmark::State& state)
{
    bench::ensureApplication();
    const std::vector<api::SignalValues> messages = liveMessages(int(state.range(0)));
    sim::DeviceService device;
    if (!device.listen()) {
        state.SkipWithError("device service did not start");
        return;
    }
    auto* reader = new DataStreams(device.address());
    // Written on the reader's thread and polled on this one, hence atomic.
    std::atomic<qint64> published{0};
    std::atomic<qint64> batches{0};
    // On the reader's thread: counts what it publishes, as a queued receiver would get it.
    QObject::connect(
        reader, &DataStreams::liveValuesReceived, reader,
        [&](qulonglong, const QList<std::pair<KorvanId, QVariant>>& values) {
            // Values are added before the batch is counted. Once the waiting thread sees the batch
            // count it expects, the values of those batches are already included.
            published += values.size();
            ++batches;
        },
        Qt::DirectConnection);
    // The connection above has to exist before the thread starts, or the first batch could pass
    // uncounted and the wait for it below would not end.
    QThread* thread = startDataStreamThread(reader);
    // Publishing starts only after the reader has subscribed, since each iteration waits for all
    // its messages to arrive.
    while (device.subscriberCount(sim::DeviceService::Stream::LiveValues) == 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    while (batches < 1) // the start event
        std::this_thread::yield();

    // Both baselines are taken after the start event, so its values stay out of the result. If one
    // batch has arrived by now, the first iteration waits for 1 + 200 = 201.
    qint64 expected = batches;
    const qint64 startValues = published;
    for (auto _ : state) {
        for (const api::SignalValues& message : messages)
            device.publish(message);
        expected += qint64(messages.size());
        // Waiting for the whole round makes an iteration cover the full way from publishing to
        // delivery. The running() test ends the wait if the stream stops and the count can no
        // longer be reached.
        while (batches < expected && reader->running())
            std::this_thread::yield();
    }
    if (!reader->running())
        state.SkipWithError("the data stream ended");
    const qint64 values = published - startValues;
    // The thread must be stopped before this function returns, because the connected lambda holds
    // references to the local counters.
    stopDataStreamThread(reader, thread);
    state.SetItemsProcessed(values);
    state.counters["valuesPerSecond"] = benchmark::Counter(double(values), benchmark::Counter::kIsRate);
}

// Two devices with 512 identifiers each, in a shuffled order, then a second
// frame for every identifier.
struct CanFrame
{
    QString device;
    int id;
    QList<uint> data;
};

std::vector<CanFrame> canFrames()
{
    std::vector<CanFrame> frames;
    for (const QString& device : {QStringLiteral("CAN1"), QStringLiteral("CAN2")}) {
        // Fills each device exactly to the model's row limit. Identifiers are spaced by 3: 256,
        // 259, up to 1789 for the 512th.
        for (int id = 0; id < CanMessageListModel::MaxRowsPerDevice; ++id)
            frames.push_back({device, 0x100 + id * 3, {uint(id & 0xFF), 2, 3, 4, 5, 6, 7, 8}});
    }
    // The fixed seed gives both benchmarks the same order.
    std::shuffle(frames.begin(), frames.end(), std::mt19937(7));
    // Taken before the loop, which appends to the vector it reads; testing against the growing
    // size would never end. The 1024 frames become 2048.
    const auto first = frames.size();
    for (std::size_t i = 0; i < first; ++i) {
        // A copy, not a reference, because push_back may move the vector's storage. Byte 1 changes
        // from 2 to 9, so the second frame differs from the first.
        CanFrame again = frames[i];
        again.data[1] = 9;
        frames.push_back(again);
    }
    return frames;
}

void BM_CanMessageListModelAddMessage(benchmark::State& state)
{
    const std::vector<CanFrame> frames = canFrames();
    for (auto _ : state) {
        // A new model per iteration, so the first half of the frames meets unknown identifiers and
        // the second half known ones. Keeping the model would measure only the latter.
        CanMessageListModel model;
        for (const CanFrame& frame : frames)
            model.addMessage(frame.device, frame.id, frame.data);
        benchmark::DoNotOptimize(model.count());
    }
    state.SetItemsProcessed(qint64(state.iterations()) * qint64(frames.size()));
}

void BM_CanFramesIntoQMap(benchmark::State& state)
{
    const std::vector<CanFrame> frames = canFrames();
    for (auto _ : state) {
        // Starts empty for the same reason. The second half replaces values under existing keys,
        // leaving 1024 entries.
        QMap<std::pair<QString, int>, QList<uint>> map;
        for (const CanFrame& frame : frames)
            map.insert({frame.device, frame.id}, frame.data);
        benchmark::DoNotOptimize(map.size());
    }
    state.SetItemsProcessed(qint64(state.iterations()) * qint64(frames.size()));
}

} // namespace

BENCHMARK(BM_SignalValuesParse)->ArgName("values")->Arg(50)->Arg(300);
// Measured in wall-clock time, since the reader works on another thread and this thread's CPU time
// would not show its share.
BENCHMARK(BM_DataStreamsLiveValues)->ArgName("values")->Arg(50)->Arg(300)->UseRealTime();
BENCHMARK(BM_CanMessageListModelAddMessage);
BENCHMARK(BM_CanFramesIntoQMap);
