// The data logger's series queries as the plots call them: written through a
// sink into records of their own, over a ring that wrapped, and reduced to
// pixel columns.

#include "TestEnvironment.h"

#include "service/datalogger/DataLogger.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <random>
#include <thread>
#include <vector>

namespace {

const KorvanId A(100);
constexpr quint32 kTrailer = 0xA1B2C3D4u;
constexpr float kUntouched = -12345.0f;

struct Point
{
    float x;
    float y;
    bool operator==(const Point&) const = default;
};

// Records of four floats: time, value, the trailer word and one that no
// query writes; one record more than asked for, which no query may touch.
class RecordSink final : public SeriesSink
{
public:
    RecordSink() : SeriesSink(4) { setTrailer(kTrailer); }
    float* reserve(qsizetype points) override
    {
        ++reserved;
        memory.assign(std::size_t(points + 1) * 4, kUntouched);
        return memory.data();
    }

    std::vector<Point> points(qsizetype n) const
    {
        std::vector<Point> out;
        for (qsizetype i = 0; i < n; ++i) {
            quint32 word = 0;
            std::memcpy(&word, &memory[std::size_t(i) * 4 + 2], sizeof word);
            if (word != kTrailer)
                qFatal("point %lld has no trailer", qlonglong(i));
            out.push_back({memory[std::size_t(i) * 4], memory[std::size_t(i) * 4 + 1]});
        }
        return out;
    }

    int reserved = 0;
    std::vector<float> memory;
};

// Vertex-like records of three floats, as the time plot has them written.
class PackedSink final : public SeriesSink
{
public:
    PackedSink() : SeriesSink(3) { setTrailer(kTrailer); }
    float* reserve(qsizetype points) override
    {
        // The one float beyond the last point that a query may overwrite,
        // and a guard behind it.
        room = std::size_t(points) * 3 + 1;
        memory.assign(room + 3, kUntouched);
        return memory.data();
    }
    std::vector<Point> points(qsizetype n) const
    {
        std::vector<Point> out;
        for (qsizetype i = 0; i < n; ++i) {
            quint32 word = 0;
            std::memcpy(&word, &memory[std::size_t(i) * 3 + 2], sizeof word);
            if (word != kTrailer)
                qFatal("point %lld has no trailer", qlonglong(i));
            out.push_back({memory[std::size_t(i) * 3], memory[std::size_t(i) * 3 + 1]});
        }
        return out;
    }
    std::vector<float> memory;
    std::size_t room = 0;
};

// Sample k at time 10 k; every seventh has no value.
float valueOf(qint64 k)
{
    return k % 7 == 3 ? std::numeric_limits<float>::quiet_NaN() : float(k % 1000) * 0.5f;
}

std::unique_ptr<DataLogger> loggerWith(qint64 samples)
{
    auto logger = std::make_unique<DataLogger>(nullptr);
    logger->setClock([] { return qint64(0); });
    for (qint64 k = 0; k < samples; ++k)
        logger->logValues(qulonglong(k * 10), {{A, QVariant(double(valueOf(k)))}});
    QCoreApplication::processEvents();
    return logger;
}

std::vector<Point> pairs(const QList<float>& list)
{
    std::vector<Point> out;
    for (qsizetype i = 0; i + 1 < list.size(); i += 2)
        out.push_back({list[i], list[i + 1]});
    return out;
}

// Every held sample (time 10 k, k from first on) with a value in lo..hi.
std::vector<Point> expectedWindow(qint64 first, qint64 samples, TimestampMs lo, TimestampMs hi, TimestampMs end)
{
    std::vector<Point> out;
    for (qint64 k = first; k < samples; ++k) {
        const TimestampMs t = k * 10;
        if (t >= lo && t <= hi && !std::isnan(valueOf(k)))
            out.push_back({float(t - end), valueOf(k)});
    }
    return out;
}


const KorvanId B(101);
const KorvanId C(102);

// Few levels, so that extremes tie, -0 beside 0, and NaN; B is missing from
// some batches (it repeats its last value), C only comes in after 30 000.
void logRandom(DataLogger& logger, std::mt19937& random, qint64 from, qint64 to)
{
    constexpr float levels[] = {-2.0f, -1.0f, -0.0f, 0.0f, 1.0f, 2.5f, std::numeric_limits<float>::quiet_NaN()};
    std::uniform_int_distribution<int> level(0, int(std::size(levels)) - 1);
    std::uniform_int_distribution<int> percent(0, 99);
    for (qint64 k = from; k < to; ++k) {
        DataLogger::Batch batch{{A, QVariant(double(levels[level(random)]))}};
        if (percent(random) < 70)
            batch.append({B, QVariant(double(levels[level(random)]))});
        if (k >= 30011)
            batch.append({C, QVariant(double(levels[level(random)]))});
        logger.logValues(qulonglong(k * 10), batch);
    }
    QCoreApplication::processEvents();
}

// The reduction as a walk over every sample: per column the first, the
// lowest, the highest and the last point, of equal extremes the first met.
std::vector<Point> scannedReduction(const std::vector<Point>& all, TimestampMs start, TimestampMs end, int columns)
{
    const double width = double(end - start) / columns;
    const auto columnOf = [&](TimestampMs t) {
        if (t < start)
            return -1;
        if (t >= end)
            return columns;
        int b = 0;
        while (b + 1 < columns && t >= start + TimestampMs(std::ceil(double(b + 1) * width)))
            ++b;
        return b;
    };
    std::vector<Point> out;
    for (std::size_t i = 0; i < all.size();) {
        const int column = columnOf(end + TimestampMs(all[i].x));
        std::size_t j = i;
        std::size_t low = i;
        std::size_t high = i;
        for (; j < all.size() && columnOf(end + TimestampMs(all[j].x)) == column; ++j) {
            if (all[j].y < all[low].y)
                low = j;
            if (all[j].y > all[high].y)
                high = j;
        }
        std::size_t kept[] = {i, std::min(low, high), std::max(low, high), j - 1};
        for (std::size_t k = 0; k < 4; ++k) {
            if (k == 0 || kept[k] != kept[k - 1])
                out.push_back(all[kept[k]]);
        }
        i = j;
    }
    return out;
}

} // namespace

class TestDataLoggerSeries : public QObject
{
    Q_OBJECT

    // One ring that wrapped 1234 samples ago, one partly filled.
    static constexpr qint64 kWrapped = DataLogger::RingCapacity + 1234;
    static constexpr qint64 kPartial = 1000;
    std::unique_ptr<DataLogger> m_wrapped;
    std::unique_ptr<DataLogger> m_partial;
    // Random levels: see logRandom.
    std::unique_ptr<DataLogger> m_random;
    std::unique_ptr<DataLogger> m_refilled;
    std::unique_ptr<DataLogger> m_loaded;

private slots:
    void initTestCase()
    {
        m_wrapped = loggerWith(kWrapped);
        m_partial = loggerWith(kPartial);
        QCOMPARE(m_wrapped->sampleCount(), DataLogger::RingCapacity);

        std::mt19937 random(40);
        m_random = std::make_unique<DataLogger>(nullptr);
        m_random->setClock([] { return qint64(0); });
        logRandom(*m_random, random, 0, DataLogger::RingCapacity + 777);
        m_refilled = std::make_unique<DataLogger>(nullptr);
        m_refilled->setClock([] { return qint64(0); });
        logRandom(*m_refilled, random, 0, 2000);
        m_refilled->clear();
        logRandom(*m_refilled, random, 0, 25013);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath("random.dlf");
        QVERIFY(m_random->saveToFile(path));
        // Loaded over samples of its own, whose blocks must not stay.
        m_loaded = std::make_unique<DataLogger>(nullptr);
        m_loaded->setClock([] { return qint64(0); });
        logRandom(*m_loaded, random, 0, 40000);
        QVERIFY(m_loaded->loadFromFile(path));
        QCOMPARE(m_loaded->sampleCount(), DataLogger::RingCapacity);
    }

    void sinkMatchesTheSamples_data()
    {
        QTest::addColumn<bool>("wrapped");
        QTest::addColumn<bool>("recent");
        QTest::addColumn<qint64>("start");
        QTest::addColumn<qint64>("end");
        // Array index 0 holds the sample at 600000 ms.
        QTest::newRow("window across the wrap") << true << false << qint64(590003) << qint64(611111);
        QTest::newRow("recent across the wrap") << true << true << qint64(595000) << qint64(612330);
        QTest::newRow("recent, newest part only") << true << true << qint64(610000) << qint64(612330);
        QTest::newRow("window in the older part") << true << false << qint64(20000) << qint64(30000);
        QTest::newRow("window of the whole ring") << true << false << qint64(0) << qint64(700000);
        QTest::newRow("partial window") << false << false << qint64(1230) << qint64(5000);
        QTest::newRow("partial recent, end past the newest") << false << true << qint64(2000) << qint64(10005);
        QTest::newRow("three samples") << false << true << qint64(9960) << qint64(9990);
    }
    void sinkMatchesTheSamples()
    {
        QFETCH(bool, wrapped);
        QFETCH(bool, recent);
        QFETCH(qint64, start);
        QFETCH(qint64, end);
        const DataLogger& logger = wrapped ? *m_wrapped : *m_partial;
        const qint64 samples = wrapped ? kWrapped : kPartial;
        const qint64 first = samples - logger.sampleCount();

        std::vector<Point> expected;
        QList<float> list;
        RecordSink records;
        PackedSink packed;
        qsizetype n = 0;
        qsizetype m = 0;
        if (recent) {
            expected = expectedWindow(first, samples, start, std::numeric_limits<TimestampMs>::max(), end);
            std::reverse(expected.begin(), expected.end());
            logger.getRecentSeries(A, end, end - start, list, true);
            n = logger.writeRecentSeries(A, end, end - start, {}, records);
            m = logger.writeRecentSeries(A, end, end - start, {}, packed);
        } else {
            expected = expectedWindow(first, samples, start - 7, end + 7, end);
            logger.getSeriesInWindow(A, start, end, 7, list, true);
            n = logger.writeSeriesInWindow(A, start, end, 7, {}, records);
            m = logger.writeSeriesInWindow(A, start, end, 7, {}, packed);
        }
        QVERIFY(expected.size() > 2);
        QCOMPARE(pairs(list), expected);
        QCOMPARE(records.points(n), expected);
        QCOMPARE(packed.points(m), expected);
        // Nothing written beyond the room the sinks gave.
        QCOMPARE(records.reserved, 1);
        for (std::size_t i = 3; i < records.memory.size(); i += 4)
            QCOMPARE(records.memory[i], kUntouched);
        QVERIFY(std::all_of(records.memory.end() - 4, records.memory.end(), [](float f) { return f == kUntouched; }));
        QVERIFY(std::all_of(packed.memory.begin() + std::ptrdiff_t(packed.room), packed.memory.end(),
                            [](float f) { return f == kUntouched; }));
    }

    // A held channel without samples in the window gets the flat line; a
    // channel the logger does not hold gets nothing, not even the room.
    void shortAndUnknownSeries()
    {
        RecordSink line;
        const qsizetype n = m_partial->writeSeriesInWindow(A, 20000, 30000, 0, {}, line);
        const float latest = valueOf(kPartial - 1);
        QCOMPARE(line.points(n), (std::vector<Point>{{-10000, latest}, {0, latest}}));

        RecordSink none;
        QCOMPARE(m_partial->writeSeriesInWindow(KorvanId(999), 0, 1000, 0, {}, none), qsizetype(0));
        QCOMPARE(m_partial->writeRecentSeries(KorvanId(999), 1000, 1000, {}, none), qsizetype(0));
        QCOMPARE(none.reserved, 0);
    }

    // Per column the first, lowest, highest and last sample, in time order;
    // the columns start at the window start, samples beyond its ends make
    // one column on either side.
    void reducedToColumns_data()
    {
        QTest::addColumn<bool>("recent");
        QTest::addColumn<int>("columns");
        QTest::newRow("window, 37 columns") << false << 37;
        QTest::newRow("window, 250 columns") << false << 250;
        QTest::newRow("recent, 37 columns") << true << 37;
        QTest::newRow("recent, 250 columns") << true << 250;
    }
    void reducedToColumns()
    {
        QFETCH(bool, recent);
        QFETCH(int, columns);
        const TimestampMs start = 590003;
        const TimestampMs end = 611111;
        const SeriesColumns reduction{start, end, columns};
        QList<float> full;
        RecordSink reduced;
        qsizetype n = 0;
        if (recent) {
            m_wrapped->getRecentSeries(A, end, end - start + 1000, full, true);
            n = m_wrapped->writeRecentSeries(A, end, end - start + 1000, reduction, reduced);
        } else {
            m_wrapped->getSeriesInWindow(A, start, end, 1000, full, true);
            n = m_wrapped->writeSeriesInWindow(A, start, end, 1000, reduction, reduced);
        }
        const std::vector<Point> all = pairs(full);
        const std::vector<Point> kept = reduced.points(n);
        QVERIFY(n <= 4 * (columns + 2));
        QVERIFY(qsizetype(all.size()) > 4 * (columns + 2));

        // Column of a point: -1 before the window, columns after it.
        const double width = double(end - start) / columns;
        const auto columnOf = [&](const Point& p) {
            const double t = double(p.x) + double(end);
            if (t < double(start))
                return -1;
            if (t >= double(end))
                return columns;
            return std::min(columns - 1, int(std::floor((t - double(start)) / width)));
        };
        // The kept points are samples, in the walk's order.
        auto at = all.cbegin();
        for (const Point& p : kept) {
            at = std::find(at, all.cend(), p);
            QVERIFY2(at != all.cend(), qPrintable(QString("point %1 not a sample in order").arg(p.x)));
        }
        for (int c = -1; c <= columns; ++c) {
            std::vector<Point> inAll;
            std::vector<Point> inKept;
            std::copy_if(all.cbegin(), all.cend(), std::back_inserter(inAll),
                         [&](const Point& p) { return columnOf(p) == c; });
            std::copy_if(kept.cbegin(), kept.cend(), std::back_inserter(inKept),
                         [&](const Point& p) { return columnOf(p) == c; });
            QCOMPARE(inKept.empty(), inAll.empty());
            if (inAll.empty())
                continue;
            const auto byValue = [](const Point& a, const Point& b) { return a.y < b.y; };
            QCOMPARE(inKept.front(), inAll.front());
            QCOMPARE(inKept.back(), inAll.back());
            QCOMPARE(std::min_element(inKept.cbegin(), inKept.cend(), byValue)->y,
                     std::min_element(inAll.cbegin(), inAll.cend(), byValue)->y);
            QCOMPARE(std::max_element(inKept.cbegin(), inKept.cend(), byValue)->y,
                     std::max_element(inAll.cbegin(), inAll.cend(), byValue)->y);
            QVERIFY(inKept.size() <= 4);
        }
    }

    // Reduced from the store's blocks, a window keeps exactly the points a
    // walk over all its samples keeps: over a ring that wrapped inside a
    // block, one cleared and filled again up to part of a block, and one
    // loaded from a file, with columns of fewer and of more samples than a
    // block holds.
    void blockReductionMatchesScan_data()
    {
        QTest::addColumn<QString>("store");
        QTest::addColumn<qint32>("channel");
        QTest::addColumn<bool>("recent");
        QTest::addColumn<qint64>("start");
        QTest::addColumn<qint64>("end");
        QTest::addColumn<int>("columns");
        const auto rows = [](const QString& store, qint64 start, qint64 end, int columns) {
            // The refilled store ends before C comes in.
            for (const KorvanId id : store == "refilled" ? std::vector{A, B} : std::vector{A, B, C}) {
                for (const bool recent : {false, true}) {
                    QTest::addRow("%s, %lld..%lld, %d columns, %s of %u", qPrintable(store), start, end, columns,
                                  recent ? "recent" : "window", id.raw())
                        << store << qint32(id.raw()) << recent << start << end << columns;
                }
            }
        };
        // The ring holds 7 770 .. 607 760; array index 0 is at 600 000.
        rows("wrapped", 7770, 607760, 1000);
        rows("wrapped", 7770, 607760, 37);
        rows("wrapped", 590003, 611111, 333);
        rows("wrapped", 300000, 360000, 1000);
        rows("refilled", 0, 250130, 700);
        rows("refilled", 240000, 250130, 97);
        rows("loaded", 7770, 607760, 1000);
        rows("loaded", 400005, 600123, 211);
    }
    void blockReductionMatchesScan()
    {
        QFETCH(QString, store);
        QFETCH(qint32, channel);
        QFETCH(bool, recent);
        QFETCH(qint64, start);
        QFETCH(qint64, end);
        QFETCH(int, columns);
        const DataLogger& logger = store == "wrapped" ? *m_random : store == "refilled" ? *m_refilled : *m_loaded;
        const KorvanId id(static_cast<KorvanId::Raw>(channel));
        const SeriesColumns reduction{start, end, columns};
        constexpr TimestampMs margin = 1000;
        QList<float> full;
        RecordSink reduced;
        qsizetype n = 0;
        if (recent) {
            logger.getRecentSeries(id, end, end - start + margin, full, true);
            n = logger.writeRecentSeries(id, end, end - start + margin, reduction, reduced);
        } else {
            logger.getSeriesInWindow(id, start, end, margin, full, true);
            n = logger.writeSeriesInWindow(id, start, end, margin, reduction, reduced);
        }
        const std::vector<Point> all = pairs(full);
        QVERIFY(qsizetype(all.size()) > 4 * (columns + 2));
        const std::vector<Point> kept = reduced.points(n);
        const std::vector<Point> expected = scannedReduction(all, start, end, columns);
        QCOMPARE(kept.size(), expected.size());
        for (std::size_t i = 0; i < kept.size(); ++i) {
            // -0 and 0 compare equal; their bits tell which sample was kept.
            QVERIFY2(kept[i] == expected[i] && std::signbit(kept[i].y) == std::signbit(expected[i].y),
                     qPrintable(QString("point %1: (%2, %3), expected (%4, %5)")
                                    .arg(i)
                                    .arg(kept[i].x)
                                    .arg(kept[i].y)
                                    .arg(expected[i].x)
                                    .arg(expected[i].y)));
        }
    }

    // A load's blocks are built when first read: two threads reducing the
    // same channels at once right after a load, and again after a second
    // load of the same size over the first, keep exactly what a walk keeps.
    void reductionRightAfterLoadsMatchesScan()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString first = dir.filePath("first.dlf");
        const QString second = dir.filePath("second.dlf");
        QVERIFY(m_random->saveToFile(first));
        {
            std::mt19937 random(41);
            DataLogger other(nullptr);
            other.setClock([] { return qint64(0); });
            logRandom(other, random, 0, DataLogger::RingCapacity + 55);
            QVERIFY(other.saveToFile(second));
        }
        constexpr TimestampMs start = 7770;
        constexpr TimestampMs end = 607760;
        constexpr TimestampMs margin = 1000;
        constexpr int columns = 997;
        const std::vector<KorvanId> ids{A, B, C};
        // Time and value of each point, bit for bit (-0 is not 0).
        const auto bits = [](const std::vector<Point>& points) {
            std::vector<std::pair<quint32, quint32>> out;
            for (const Point& p : points)
                out.emplace_back(std::bit_cast<quint32>(p.x), std::bit_cast<quint32>(p.y));
            return out;
        };
        DataLogger logger(nullptr);
        for (const QString& path : {first, second}) {
            QVERIFY(logger.loadFromFile(path));
            const auto reduce = [&](std::vector<std::vector<std::pair<quint32, quint32>>>& out) {
                for (const KorvanId id : ids) {
                    RecordSink sink;
                    const qsizetype n = logger.writeSeriesInWindow(id, start, end, margin, {start, end, columns}, sink);
                    out.push_back(bits(sink.points(n)));
                }
            };
            std::vector<std::vector<std::pair<quint32, quint32>>> fromThread;
            std::vector<std::vector<std::pair<quint32, quint32>>> fromHere;
            std::thread reader(reduce, std::ref(fromThread));
            reduce(fromHere);
            reader.join();
            for (std::size_t c = 0; c < ids.size(); ++c) {
                QList<float> full;
                logger.getSeriesInWindow(ids[c], start, end, margin, full, true);
                const auto expected = bits(scannedReduction(pairs(full), start, end, columns));
                QVERIFY(expected.size() > columns);
                QCOMPARE(fromThread.at(c), expected);
                QCOMPARE(fromHere.at(c), expected);
            }
        }
    }

    // Fewer samples than the columns would keep, or no columns: unreduced.
    void sparseSeriesStaysWhole()
    {
        QList<float> full;
        m_partial->getSeriesInWindow(A, 0, 10000, 0, full, true);
        for (const int columns : {0, 400}) {
            RecordSink sink;
            const qsizetype n = m_partial->writeSeriesInWindow(A, 0, 10000, 0, {0, 10000, columns}, sink);
            QCOMPARE(sink.points(n), pairs(full));
        }
    }

    void generationFollowsTheStoredData()
    {
        DataLogger logger(nullptr);
        const quint64 initial = logger.generation();
        logger.logValues(0, {{A, QVariant(1.0)}});
        const quint64 logged = logger.generation();
        QVERIFY(logged != initial);
        QList<float> out;
        logger.getRecentSeries(A, 0, 100, out, true);
        QCOMPARE(logger.generation(), logged);
        logger.set_recordNewData(false);
        logger.logValues(10, {{A, QVariant(2.0)}});
        QCOMPARE(logger.generation(), logged);
        logger.clear();
        QVERIFY(logger.generation() != logged);
    }
};

VIRELOOP_TEST_MAIN_CORE(TestDataLoggerSeries)
#include "tst_dataloggerseries.moc"
