/*
 * Compares hashing 100 MiB through a file collection with plain SHA-1 over the same bytes in
 * memory, so the gap shows what reading the files and the collection's own work cost. Both cases
 * draw on one data set, built on first use. Both report throughput over the same total, which
 * makes their rates directly comparable.
 */
#include "service/configfiles/FileCollection.h"

#include <QCryptographicHash>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

constexpr int kFiles = 10;
constexpr qsizetype kFileBytes = 10 * 1024 * 1024;

// 100 MiB of media in ten files, kept for the whole run so that both cases
// read the same bytes.
struct Media
{
    QTemporaryDir dir;
    std::vector<QByteArray> contents;
    // Declared after dir, so it is destroyed before the temporary folder is removed.
    std::unique_ptr<FileCollection> collection;

    Media()
    {
        // The fixed seed gives the same bytes in every run.
        QRandomGenerator gen(7);
        for (int i = 0; i < kFiles; ++i) {
            QByteArray bytes(kFileBytes, Qt::Uninitialized);
            // The range is counted in 32-bit words: 10485760 bytes make 2621440 words with no
            // remainder.
            gen.fillRange(reinterpret_cast<quint32*>(bytes.data()), bytes.size() / 4);
            contents.push_back(bytes);
        }
        collection = std::make_unique<FileCollection>(dir.path());
        for (int i = 0; i < kFiles; ++i)
            (void)collection->save(QStringLiteral("media/clip%1.mp4").arg(i), contents[std::size_t(i)]);
    }

    static Media& instance()
    {
        static Media media;
        return media;
    }
};

// Baseline: SHA-1 of the same bytes already in memory.
void BM_Sha1InMemory100MiB(benchmark::State& state)
{
    Media& media = Media::instance();
    for (auto _ : state) {
        for (const QByteArray& bytes : media.contents)
            benchmark::DoNotOptimize(QCryptographicHash::hash(bytes, QCryptographicHash::Sha1));
    }
    state.SetBytesProcessed(state.iterations() * kFiles * kFileBytes);
}
BENCHMARK(BM_Sha1InMemory100MiB)->Unit(benchmark::kMillisecond);

// The collection's hashes: every listed file streamed from disk.
void BM_CollectionHashes100MiB(benchmark::State& state)
{
    Media& media = Media::instance();
    for (auto _ : state) {
        const QHash<QString, QString> hashes = media.collection->hashes();
        // Fewer than ten hashes would mean less work and a flattering time, so that marks the run
        // as an error.
        if (hashes.size() != kFiles)
            state.SkipWithError("not every file was hashed");
        benchmark::DoNotOptimize(hashes);
    }
    state.SetBytesProcessed(state.iterations() * kFiles * kFileBytes);
}
BENCHMARK(BM_CollectionHashes100MiB)->Unit(benchmark::kMillisecond);

} // namespace
