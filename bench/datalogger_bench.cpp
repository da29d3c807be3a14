// Data logger figures: batches stored per second, window and recent series
// against the same pair scan without the logger and memcpy of its bytes,
// historic values at a cursor, and data log file save and load against
// memcpy of the same bytes (and save against writing them to a new file).

#include "BenchApplication.h"
#include "service/datalogger/DataLogFile.h"
#include "service/datalogger/DataLogger.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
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

// A data log file of `channels` channels and n samples.
void writeFile(int channels, const QString& path, int n = DataLogger::RingCapacity)
{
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
}

// A logger holding a full ring of `channels` channels, filled through a file.
std::unique_ptr<DataLogger> fullLogger(int channels, const QString& path)
{
    writeFile(channels, path);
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

std::int64_t fileBytes(int channels, int samples = DataLogger::RingCapacity)
{
    return std::int64_t(samples) * (8 + 4 * std::int64_t(channels));
}

// Evicts the caches as a frame of the scene does between two batches: a
// walk over more memory than the last level cache holds.
void disturbCaches()
{
    static std::vector<char> scratch(std::size_t(64) << 20);
    static char round = 0;
    ++round;
    for (std::size_t i = 0; i < scratch.size(); i += 64)
        scratch[i] = char(scratch[i] + round);
    benchmark::ClobberMemory();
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

// The same push with the caches disturbed between batches, as in the
// program; BM_LogValues of the same size is its warm baseline.
void BM_LogValuesColdCaches(benchmark::State& state)
{
    bench::ensureApplication();
    const int channels = int(state.range(0));
    DataLogger logger(nullptr);
    const DataLogger::Batch batch = makeBatch(channels, 1);
    int k = 0;
    for (; k < DataLogger::RingCapacity; ++k)
        logger.logValues(qulonglong(k) * 10, batch);
    QCoreApplication::processEvents();
    for (auto _ : state) {
        state.PauseTiming();
        disturbCaches();
        state.ResumeTiming();
        logger.logValues(qulonglong(k++) * 10, batch);
        QCoreApplication::sendPostedEvents(&logger);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LogValuesColdCaches)->Arg(2000)->Unit(benchmark::kMicrosecond);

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
    state.SetBytesProcessed(state.iterations() * std::int64_t(out.size()) * std::int64_t(sizeof(float)));
}
BENCHMARK(BM_GetSeriesInWindowFullRing)->Unit(benchmark::kMicrosecond);

void BM_GetRecentSeriesFullRing(benchmark::State& state)
{
    bench::ensureApplication();
    QTemporaryDir dir;
    const auto logger = fullLogger(1, dir.filePath("recent.dlf"));
    QList<float> out;
    const KorvanId id(1000);
    const TimestampMs end = logger->newestRecordedData();
    const TimestampMs span = end - logger->oldestRecordedData();
    for (auto _ : state) {
        logger->getRecentSeries(id, end, span, out, true);
        benchmark::DoNotOptimize(out.data());
    }
    if (out.size() != 2 * DataLogger::RingCapacity)
        state.SkipWithError("not the whole ring");
    state.SetItemsProcessed(state.iterations() * DataLogger::RingCapacity);
    state.SetBytesProcessed(state.iterations() * std::int64_t(out.size()) * std::int64_t(sizeof(float)));
}
BENCHMARK(BM_GetRecentSeriesFullRing)->Unit(benchmark::kMicrosecond);

// Baseline of the two queries above: the same work without the logger, the
// 60000 times and values of a ring scanned, NaN skipped, (time - end,
// value) pairs written through a pointer into memory sized beforehand.
void BM_PairScanFullRing(benchmark::State& state)
{
    const int n = DataLogger::RingCapacity;
    std::vector<TimestampMs> times(static_cast<std::size_t>(n));
    std::vector<float> values(static_cast<std::size_t>(n));
    for (int k = 0; k < n; ++k) {
        times[std::size_t(k)] = TimestampMs(k) * 10;
        values[std::size_t(k)] = sampleValue(0, k);
    }
    const TimestampMs end = times.back();
    std::vector<float> out(2 * std::size_t(n));
    for (auto _ : state) {
        float* o = out.data();
        for (int k = 0; k < n; ++k) {
            const float v = values[std::size_t(k)];
            if (std::isnan(v))
                continue;
            o[0] = float(times[std::size_t(k)] - end);
            o[1] = v;
            o += 2;
        }
        benchmark::DoNotOptimize(o);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * n);
    state.SetBytesProcessed(state.iterations() * std::int64_t(out.size()) * std::int64_t(sizeof(float)));
}
BENCHMARK(BM_PairScanFullRing)->Unit(benchmark::kMicrosecond);

// Memory bandwidth beside it: memcpy of the pairs' bytes.
void BM_MemcpySeriesBytes(benchmark::State& state)
{
    const std::size_t floats = 2 * std::size_t(DataLogger::RingCapacity);
    std::vector<float> from(floats, 1.0f);
    std::vector<float> to(floats);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), floats * sizeof(float));
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * DataLogger::RingCapacity);
    state.SetBytesProcessed(state.iterations() * std::int64_t(floats * sizeof(float)));
}
BENCHMARK(BM_MemcpySeriesBytes)->Unit(benchmark::kMicrosecond);

// The same 60000 floats scanned, NaN skipped, appended one by one.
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

// Loads outside the timing, so that the figure is that of loading again: a
// load unpacks into the memory the one before it gave back, so memory is in
// place from the second load on.
void loadAgainReady(DataLogger& logger, const QString& path, benchmark::State& state)
{
    for (int i = 0; i < 2; ++i) {
        if (!logger.loadFromFile(path))
            state.SkipWithError("load failed");
    }
}

void BM_LoadFromFile500(benchmark::State& state)
{
    bench::ensureApplication();
    const QString folder = fileBenchFolder();
    QTemporaryDir dir = folder.isEmpty() ? QTemporaryDir() : QTemporaryDir(folder);
    const QString path = dir.filePath("load.dlf");
    auto logger = fullLogger(500, path);
    loadAgainReady(*logger, path, state);
    for (auto _ : state) {
        if (!logger->loadFromFile(path))
            state.SkipWithError("load failed");
    }
    state.SetBytesProcessed(state.iterations() * fileBytes(500));
}
BENCHMARK(BM_LoadFromFile500)->Unit(benchmark::kMillisecond)->UseRealTime();

// The first load of a process: each iteration forks a child that loads the
// file once into a new logger and reports the time of the load.
void BM_FirstLoadFromFile500(benchmark::State& state)
{
    bench::ensureApplication();
    const QString folder = fileBenchFolder();
    QTemporaryDir dir = folder.isEmpty() ? QTemporaryDir() : QTemporaryDir(folder);
    const QString path = dir.filePath("first.dlf");
    writeFile(500, path);
    for (auto _ : state) {
        int fds[2];
        if (pipe(fds) != 0) {
            state.SkipWithError("pipe failed");
            break;
        }
        const pid_t child = fork();
        if (child == 0) {
            close(fds[0]);
            DataLogger logger(nullptr);
            const auto start = std::chrono::steady_clock::now();
            const bool ok = logger.loadFromFile(path);
            double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            if (!ok)
                seconds = -1;
            const bool written = write(fds[1], &seconds, sizeof seconds) == ssize_t(sizeof seconds);
            _exit(written ? 0 : 1);
        }
        close(fds[1]);
        double seconds = -1;
        const bool read = child > 0 && ::read(fds[0], &seconds, sizeof seconds) == ssize_t(sizeof seconds);
        close(fds[0]);
        if (child > 0)
            waitpid(child, nullptr, 0);
        if (!read || seconds < 0) {
            state.SkipWithError("first load failed");
            break;
        }
        state.SetIterationTime(seconds);
    }
    state.SetBytesProcessed(state.iterations() * fileBytes(500));
}
BENCHMARK(BM_FirstLoadFromFile500)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

// Repeated loads of 500 channels of range(0) samples: linear in samples.
void BM_LoadSamples(benchmark::State& state)
{
    bench::ensureApplication();
    const int samples = int(state.range(0));
    const QString folder = fileBenchFolder();
    QTemporaryDir dir = folder.isEmpty() ? QTemporaryDir() : QTemporaryDir(folder);
    const QString path = dir.filePath("samples.dlf");
    writeFile(500, path, samples);
    DataLogger logger(nullptr);
    loadAgainReady(logger, path, state);
    for (auto _ : state) {
        if (!logger.loadFromFile(path))
            state.SkipWithError("load failed");
    }
    state.SetBytesProcessed(state.iterations() * fileBytes(500, samples));
}
BENCHMARK(BM_LoadSamples)->Arg(15000)->Arg(30000)->Arg(60000)->Unit(benchmark::kMillisecond)->UseRealTime();

// The part of a save the storage takes: the file's bytes, already in memory,
// written to a new file in 1 MiB writes that then replaces the previous one.
void BM_ReplaceFileBytes500(benchmark::State& state)
{
    const QString folder = fileBenchFolder();
    QTemporaryDir dir = folder.isEmpty() ? QTemporaryDir() : QTemporaryDir(folder);
    const QByteArray temporary = QFile::encodeName(dir.filePath("replace.tmp"));
    const QByteArray target = QFile::encodeName(dir.filePath("replace.dlf"));
    const auto bytes = size_t(fileBytes(500));
    const std::vector<char> from(bytes, 1);
    for (auto _ : state) {
        const int fd = open(temporary.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        bool ok = fd >= 0;
        for (size_t at = 0; ok && at < bytes;) {
            const ssize_t n = ::write(fd, from.data() + at, std::min(bytes - at, size_t(1) << 20));
            ok = n > 0;
            at += size_t(std::max<ssize_t>(n, 0));
        }
        ok = fd >= 0 && close(fd) == 0 && ok && rename(temporary.constData(), target.constData()) == 0;
        if (!ok)
            state.SkipWithError("write failed");
    }
    state.SetBytesProcessed(state.iterations() * std::int64_t(bytes));
}
BENCHMARK(BM_ReplaceFileBytes500)->Unit(benchmark::kMillisecond)->UseRealTime();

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
