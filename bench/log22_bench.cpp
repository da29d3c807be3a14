// Device log figures: decoding and walking a log of about 100 MB of record
// data, and importing it into the data logger, against memcpy of the file's
// bytes.

#include "BenchApplication.h"
#include "Log22Writer.h"
#include "service/datalogger/DataLogger.h"
#include "service/datalogger/Log22.h"

#include <QByteArray>
#include <QLoggingCategory>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// The three benchmarks share one log, encoded in memory by whichever runs first, before its timed
// loop. Each reports its throughput over the size of that encoded file, so decoding, importing and
// plain copying can be compared directly.
constexpr int Channels = 50;
constexpr qint64 RecordDataBytes = 100'000'000;

// Records every 10 ms of 50 channels that move like sensor values.
const QByteArray& logFile()
{
    static const QByteArray file = [] {
        sim::Log22Writer writer;
        // At 7 + 12 * 50 = 607 bytes a record, the integer division gives 164744 records,
        // 99,999,608 bytes in total.
        const qint64 records = RecordDataBytes / (7 + 12 * Channels);
        sim::Log22Writer::Values values(Channels);
        for (qint64 k = 0; k < records; ++k) {
            // The channel number shifts the sine's phase, and values keep one decimal within ±100:
            // k = 0, c = 1 gives 841 / 10 = 84.1.
            for (int c = 0; c < Channels; ++c)
                values[c] = {quint32(1000 + c), std::round(std::sin(0.001 * double(k) + c) * 1000.0) / 10.0};
            writer.addRecord(quint32(10 * k), values);
        }
        return writer.file();
    }();
    return file;
}

void BM_Log22DecodeAndWalk(benchmark::State& state)
{
    const QByteArray& file = logFile();
    for (auto _ : state) {
        log22::Log log(file);
        double sum = 0.0;
        while (const log22::Record* record = log.nextRecord())
            sum += record->values.front().second;
        // Using the sum keeps the optimizer from dropping the reads of the walk.
        benchmark::DoNotOptimize(sum);
        if (!log.isValid())
            state.SkipWithError("log invalid");
    }
    state.SetBytesProcessed(state.iterations() * file.size());
    // The nominal target, not a measured size.
    state.counters["recordDataMB"] = double(RecordDataBytes) / 1e6;
}
BENCHMARK(BM_Log22DecodeAndWalk)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Log22Import(benchmark::State& state)
{
    bench::ensureApplication();
    // The filter is process-wide and stays in force for benchmarks that run later.
    QLoggingCategory::setFilterRules(QStringLiteral("default.info=false"));
    const QByteArray& file = logFile();
    // One logger serves all iterations, so later imports meet the data of earlier ones and must
    // still end with exactly 50 channels.
    DataLogger logger(nullptr);
    for (auto _ : state) {
        logger.loadFromLog22(std::make_shared<log22::Log>(file));
        if (logger.channelCount() != Channels)
            state.SkipWithError("import failed");
    }
    state.SetBytesProcessed(state.iterations() * file.size());
}
BENCHMARK(BM_Log22Import)->Unit(benchmark::kMillisecond)->UseRealTime();

// Baseline: memcpy of the file's bytes.
void BM_Log22MemcpyFileBytes(benchmark::State& state)
{
    const QByteArray& file = logFile();
    // Allocated and zero-filled before the loop, so the copy alone is timed.
    std::vector<char> to(size_t(file.size()));
    for (auto _ : state) {
        std::memcpy(to.data(), file.constData(), to.size());
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * file.size());
    state.counters["fileMB"] = double(file.size()) / 1e6;
}
BENCHMARK(BM_Log22MemcpyFileBytes)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
