// Data logger figures: batches stored per second, window series against a
// plain scan of the same floats, historic values at a cursor, and data log
// file save and load against memcpy of the same bytes.

#include "BenchApplication.h"
#include "service/datalogger/DataLogFile.h"
#include "service/datalogger/DataLogger.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace {

float sampleValue(int channel, int k)
{
    return float(std::sin(0.001 * k + channel) * 100.0 + (k * 7919 % 13) * 0.01);
}

DataLogger::Batch makeBatch(int channels, int k)
{
    DataLogger::Batch batch;
    batch.reserve(channels);
    for (int c = 0; c < channels; ++c)
        batch.append({KorvanId(KorvanId::Raw(1000 + c)), QVariant(double(sampleValue(c, k)))});
    return batch;
}

// A logger holding a full ring of `channels` channels, filled through a file.
std::unique_ptr<DataLogger> fullLogger(int channels, const QString& path)
{
    const int n = DataLogger::RingCapacity;
    QList<TimestampMs> times(n);
    for (int k = 0; k < n; ++k)
        times[k] = TimestampMs(k) * 10;
    QList<QList<float>> raw(channels, QList<float>(n));
    QList<quint32> ids(channels);
    for (int c = 0; c < channels; ++c) {
        ids[c] = quint32(1000 + c);
        for (int k = 0; k < n; ++k)
            raw[c][k] = sampleValue(c, k);
    }
    if (!DataLogFile::write(path, {times, raw, ids, 0, n, n}))
        qFatal("cannot write the benchmark's data log file");
    auto logger = std::make_unique<DataLogger>(nullptr);
    if (!logger->loadFromFile(path))
        qFatal("cannot load the benchmark's data log file");
    return logger;
}

// Save and load run in memory-backed storage where there is one: the figures
// are the program's own work up to the page cache, without the final sync to
// a disk that other work shares.
QString fileBenchFolder()
{
    const QString shm = QStringLiteral("/dev/shm");
    return QFileInfo(shm).isDir() && QFileInfo(shm).isWritable() ? shm + QStringLiteral("/vireloop-bench-XXXXXX")
                                                                 : QString();
}

std::int64_t fileBytes(int channels)
{
    return std::int64_t(DataLogger::RingCapacity) * (8 + 4 * std::int64_t(channels));
}

void BM_LogValues(benchmark::State& state)
{
    bench::ensureApplication();
    const int channels = int(state.range(0));
    DataLogger logger(nullptr);
    const DataLogger::Batch batch = makeBatch(channels, 1);
    int k = 0;
    // Steady state: the ring is full, every batch overwrites the oldest sample.
    for (; k < DataLogger::RingCapacity; ++k)
        logger.logValues(qulonglong(k) * 10, batch);
    QCoreApplication::processEvents();
    for (auto _ : state) {
        logger.logValues(qulonglong(k++) * 10, batch);
        QCoreApplication::sendPostedEvents(&logger);
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["batches/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_LogValues)->Arg(50)->Arg(500)->Arg(2000)->Unit(benchmark::kMicrosecond);

void BM_GetSeriesInWindowFullRing(benchmark::State& state)
{
    bench::ensureApplication();
    QTemporaryDir dir;
    const auto logger = fullLogger(1, dir.filePath("series.dlf"));
    QList<float> out;
    const KorvanId id(1000);
    for (auto _ : state) {
        logger->getSeriesInWindow(id, logger->oldestRecordedData(), logger->newestRecordedData(), 0, out, true);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * DataLogger::RingCapacity);
}
BENCHMARK(BM_GetSeriesInWindowFullRing)->Unit(benchmark::kMicrosecond);

// Baseline: the same 60000 floats scanned, NaN skipped, copied out.
void BM_PlainScanFullRing(benchmark::State& state)
{
    std::vector<float> values(DataLogger::RingCapacity);
    for (int k = 0; k < DataLogger::RingCapacity; ++k)
        values[size_t(k)] = sampleValue(0, k);
    QList<float> out;
    for (auto _ : state) {
        out.clear();
        out.reserve(DataLogger::RingCapacity);
        for (const float v : values) {
            if (!std::isnan(v))
                out.append(v);
        }
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * DataLogger::RingCapacity);
}
BENCHMARK(BM_PlainScanFullRing)->Unit(benchmark::kMicrosecond);

void BM_UpdateHistoricValues200(benchmark::State& state)
{
    bench::ensureApplication();
    QTemporaryDir dir;
    const auto logger = fullLogger(200, dir.filePath("historic.dlf"));
    TimestampMs cursor = 0;
    for (auto _ : state) {
        cursor = (cursor + 7919 * 10) % (TimestampMs(DataLogger::RingCapacity) * 10);
        logger->updateHistoricValues(cursor);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_UpdateHistoricValues200)->Unit(benchmark::kMicrosecond);

void BM_SaveToFile500(benchmark::State& state)
{
    bench::ensureApplication();
    const QString folder = fileBenchFolder();
    QTemporaryDir dir = folder.isEmpty() ? QTemporaryDir() : QTemporaryDir(folder);
    const auto logger = fullLogger(500, dir.filePath("source.dlf"));
    const QString path = dir.filePath("saved.dlf");
    for (auto _ : state) {
        if (!logger->saveToFile(path))
            state.SkipWithError("save failed");
    }
    state.SetBytesProcessed(state.iterations() * fileBytes(500));
}
BENCHMARK(BM_SaveToFile500)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LoadFromFile500(benchmark::State& state)
{
    bench::ensureApplication();
    const QString folder = fileBenchFolder();
    QTemporaryDir dir = folder.isEmpty() ? QTemporaryDir() : QTemporaryDir(folder);
    const QString path = dir.filePath("load.dlf");
    auto logger = fullLogger(500, path);
    for (auto _ : state) {
        if (!logger->loadFromFile(path))
            state.SkipWithError("load failed");
    }
    state.SetBytesProcessed(state.iterations() * fileBytes(500));
}
BENCHMARK(BM_LoadFromFile500)->Unit(benchmark::kMillisecond)->UseRealTime();

// Baseline for save and load: memcpy of the same number of bytes.
void BM_MemcpyFileBytes500(benchmark::State& state)
{
    const auto bytes = size_t(fileBytes(500));
    std::vector<char> from(bytes, 1);
    std::vector<char> to(bytes);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), bytes);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * std::int64_t(bytes));
}
BENCHMARK(BM_MemcpyFileBytes500)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
