/*
 * Drives a DataLogger with hand-made batches and compares what its queries, signals and saved
 * files give back with numbers worked out beforehand. Each test builds its own logger around a
 * clock held in a plain integer, so elapsed time changes when the test adds to it. Batches go in
 * through logValues, and results come back through the query methods, through signal spies, or as
 * raw arrays after a save and a read of the file. The later tests turn to extreme times, calls
 * from inside signal handlers and reads from a second thread.
 */
#include "TestEnvironment.h"

#include "service/datalogger/DataLogFile.h"
#include "service/datalogger/DataLogger.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <cmath>
#include <limits>
#include <thread>

namespace {

constexpr float NaN = std::numeric_limits<float>::quiet_NaN();
constexpr float Inf = std::numeric_limits<float>::infinity();
const KorvanId A(100);
const KorvanId B(200);
const KorvanId C(300);

// The order of the pairs matters: a channel gets its index when it is first seen, and saved files
// list channels by that index. Batches are built with A before B before C where a test relies on
// this.
DataLogger::Batch batch(std::initializer_list<std::pair<KorvanId, double>> values)
{
    DataLogger::Batch result;
    for (const auto& [id, value] : values)
        result.append({id, QVariant(value)});
    return result;
}

// A logger whose clock the test drives.
struct Logger
{
    // Read by the lambda installed in the constructor, so adding to it is how a test lets time
    // pass between batches.
    qint64 now = 0;
    DataLogger logger{nullptr};

    Logger()
    {
        // The lambda keeps a pointer to this object, so a Logger must stay where it was built. A
        // copy would go on reading the clock of the original.
        logger.setClock([this] { return now; });
    }
};

// With times the list alternates time and value, and times are relative to end: a sample at 80 in
// a window ending at 200 gives -120. Without times it holds values alone.
QList<float> series(const DataLogger& logger, KorvanId id, TimestampMs start, TimestampMs end, TimestampMs margin = 0,
                    bool withTime = true)
{
    QList<float> out;
    logger.getSeriesInWindow(id, start, end, margin, out, withTime);
    return out;
}

// Raw arrays as a saved file holds them.
DataLogFile::Content saved(const DataLogger& logger)
{
    // The directory is deleted when the function returns, which is fine because the content has
    // been read into memory by then.
    QTemporaryDir dir;
    const QString path = dir.filePath("log.dlf");
    DataLogFile::Content content;
    QString error;
    // The QVERIFY macros leave the function with a plain return, which does not compile where a
    // value is returned, so failure ends the program here.
    if (!logger.saveToFile(path) || !DataLogFile::read(path, 1 << 20, content, error))
        qFatal("cannot save and read back the logger");
    return content;
}

// NaN marks a missing value in the raw arrays and compares unequal to itself, so two gaps need the
// isnan test to count as equal.
bool sameFloat(float a, float b)
{
    return (std::isnan(a) && std::isnan(b)) || a == b;
}

} // namespace

// Qt Test runs the private slots in the order of declaration. A slot whose name ends in _data
// fills the table for the slot of the same name, which then runs once per row.
class TestDataLogger : public QObject
{
    Q_OBJECT

private slots:
    void ring_data();
    void ring();
    void missingAndNonFiniteValues();
    void valueRanges_data();
    void valueRanges();
    void rangeShrinksAfterExtremesLeaveTheRing();
    void rangeRecomputedOneChannelPerBatch();
    void pauseIsCutOutOfTheClock();
    void currentTimeRunsOnBetweenBatches();
    void stampsThatGoBackKeepTimesAscending_data();
    void stampsThatGoBackKeepTimesAscending();
    void seriesInWindow();
    void flatLineFallback();
    void recentSeries();
    void recentSeriesStopsAtFirstOlderSample();
    void valueAtTime_data();
    void valueAtTime();
    void valueAtTimeUnsortedTimes();
    void historicValuesPerChannel();
    void xySeriesPairsSamplesOfTheSameTime();
    void clearKeepsChannelIndexesAndBoundsQueries();
    void channelLimit();
    void timeStampsBeyondTheLoggerAreRefused();
    void queriesTakeAnyWindow();
    void newValuesLoggedIsQueued();
    void receiversMayCallBackIntoTheLogger();
    void concurrentReadsDuringLogging();
    void readsBetweenBatchesSeeTheNewestSample();
};

void TestDataLogger::ring_data()
{
    QTest::addColumn<int>("batches");
    QTest::newRow("0") << 0;
    QTest::newRow("1") << 1;
    QTest::newRow("60000") << 60000;
    QTest::newRow("60001") << 60001;
    QTest::newRow("120001") << 120001;
}

void TestDataLogger::ring()
{
    QFETCH(int, batches);
    Logger l;
    for (int k = 0; k < batches; ++k)
        l.logger.logValues(qulonglong(k) * 10, batch({{A, double(k)}}));

    // Once the ring is full each further batch pushes out the oldest one, so the number held stops
    // at the capacity.
    const int held = std::min(batches, DataLogger::RingCapacity);
    QCOMPARE(l.logger.sampleCount(), held);
    if (held == 0) {
        QVERIFY(series(l.logger, A, 0, 1 << 30).isEmpty());
        return;
    }
    // Batch k has stamp 10 * k and value k, so the index of the oldest batch still held gives both
    // its expected time and its expected value.
    const int oldest = batches - held;
    QCOMPARE(l.logger.oldestRecordedData(), TimestampMs(oldest) * 10);
    QCOMPARE(l.logger.newestRecordedData(), TimestampMs(batches - 1) * 10);

    // Oldest first in ring order, every value where its time says.
    const QList<float> out = series(l.logger, A, 0, 0, std::numeric_limits<int>::max());
    // A single sample is too little for a line, so the query returns two points across the window.
    // Start and end are both 0 here, which makes both relative times 0, and the only value logged
    // is 0.
    if (held == 1) {
        QCOMPARE(out, (QList<float>{0, 0, 0, 0})); // flat line at the latest value
        return;
    }
    QCOMPARE(out.size(), 2 * held);
    // The window ends at 0, so relative times equal logger times. For the rows above they stay
    // below 1200001, which a float holds exactly, so comparing with != is sound.
    for (int k = 0; k < held; ++k) {
        if (out[2 * k] != float((oldest + k) * 10) || out[2 * k + 1] != float(oldest + k))
            QFAIL(qPrintable(QStringLiteral("sample %1 out of order").arg(k)));
    }
    // When samples have been pushed out, time 0 lies before everything held and the oldest
    // remaining sample is the nearest.
    QCOMPARE(l.logger.getValueAtTime(A, 0), double(oldest));
}

void TestDataLogger::missingAndNonFiniteValues()
{
    Logger l;
    // Infinity is stored in the raw array as it came, but it does not become the latest value of
    // B.
    l.logger.logValues(0, batch({{A, 1}, {B, Inf}}));
    l.logger.logValues(10, batch({{A, 2}})); // B absent, never finite
    l.logger.logValues(20, batch({{C, 5}})); // A absent, C new
    l.logger.logValues(30, batch({{A, NaN}, {C, 6}})); // A NaN keeps its last value

    const DataLogFile::Content content = saved(l.logger);
    QCOMPARE(content.ids, (QList<quint32>{A.raw(), B.raw(), C.raw()}));
    // One row per channel, one column per batch. A absent from a batch repeats its last finite
    // value, hence the second 2. B has no finite value to repeat, so its gaps are NaN. C first
    // appears in the third batch, and its two earlier slots are filled with NaN.
    const QList<QList<float>> expectedRaw{{1, 2, 2, NaN}, {Inf, NaN, NaN, NaN}, {NaN, NaN, 5, 6}};
    for (int c = 0; c < 3; ++c) {
        for (int k = 0; k < 4; ++k)
            QVERIFY2(sameFloat(content.raw[c][k], expectedRaw[c][k]),
                     qPrintable(QStringLiteral("%1/%2").arg(c).arg(k)));
    }

    // Filtered: the NaN of A and C's early slots are skipped by queries.
    QCOMPARE(series(l.logger, A, 0, 30, 0, false), (QList<float>{1, 2, 2}));
    QCOMPARE(series(l.logger, C, 0, 30, 0, false), (QList<float>{5, 6}));
    QCOMPARE(l.logger.getLatestValue(A), 2.0);
    QCOMPARE(l.logger.getLatestValue(B), 0.0);
    // B is a known channel without a finite sample, so it still gets the flat line, drawn at its
    // latest value of 0 from -30 to 0.
    QCOMPARE(series(l.logger, B, 0, 30), (QList<float>{-30, 0, 0, 0}));
    // The samples of C at 0 and 10 are NaN, so the search goes on to the one at 20.
    QCOMPARE(l.logger.getValueAtTime(C, 0), 5.0);
    QCOMPARE(l.logger.getValueAtTime(KorvanId(999), 0), 0.0);
}

void TestDataLogger::valueRanges_data()
{
    QTest::addColumn<QList<double>>("values");
    QTest::addColumn<double>("min");
    QTest::addColumn<double>("max");
    // The expected limits are the extremes plus 5 percent of their distance on either side: 10 to
    // 30 gives 20 * 0.05 = 1, so 9 to 31. A constant is first stretched to take in 0 and 1: 5
    // becomes 0 to 5 and then -0.25 to 5.25, while -2 becomes -2 to 1 and then -2.15 to 1.15. A
    // channel without samples reports 0 to 100.
    QTest::newRow("never logged") << QList<double>{} << 0.0 << 100.0;
    QTest::newRow("constant positive") << QList<double>{5, 5} << -0.25 << 5.25;
    QTest::newRow("constant negative") << QList<double>{-2, -2} << -2.15 << 1.15;
    QTest::newRow("constant zero") << QList<double>{0} << -0.05 << 1.05;
    QTest::newRow("spread") << QList<double>{10, 30, 20} << 9.0 << 31.0;
    QTest::newRow("NaN ignored") << QList<double>{10, NaN, 30} << 9.0 << 31.0;
}

void TestDataLogger::valueRanges()
{
    QFETCH(QList<double>, values);
    QFETCH(double, min);
    QFETCH(double, max);
    Logger l;
    for (int k = 0; k < values.size(); ++k)
        l.logger.logValues(qulonglong(k), batch({{A, values[k]}}));
    const ValueRange range = l.logger.getValueRange(A);
    QCOMPARE(range.min, min);
    QCOMPARE(range.max, max);
}

void TestDataLogger::rangeShrinksAfterExtremesLeaveTheRing()
{
    Logger l;
    l.logger.logValues(0, batch({{A, 1000}}));
    // Exactly as many batches as the ring holds follow the 1000, so the last of them overwrites
    // it. What remains spans 0 to 9, and 5 percent of 9 is the 0.45 added on both sides.
    for (int k = 1; k <= DataLogger::RingCapacity; ++k)
        l.logger.logValues(qulonglong(k), batch({{A, double(k % 10)}}));
    const ValueRange range = l.logger.getValueRange(A);
    QCOMPARE(range.min, -0.45);
    QCOMPARE(range.max, 9.45);
}

void TestDataLogger::rangeRecomputedOneChannelPerBatch()
{
    Logger l;
    // The first batch recomputes channel 1 (B); A keeps its widened range.
    l.logger.logValues(0, batch({{A, 5}, {B, 5}}));
    // Between recomputations a range is merely widened to take in new values, without the
    // stretching and the margin, so a single 5 gives 5 to 5.
    QCOMPARE(l.logger.getValueRange(A).min, 5.0);
    QCOMPARE(l.logger.getValueRange(A).max, 5.0);
    QCOMPARE(l.logger.getValueRange(B).min, -0.25);
    // With two channels the turn comes back to A on the second batch, which now gets the same
    // padded range as B had after the first.
    l.logger.logValues(1, batch({{A, 5}, {B, 5}}));
    QCOMPARE(l.logger.getValueRange(A).min, -0.25);
    QCOMPARE(l.logger.getValueRange(A).max, 5.25);
}

void TestDataLogger::pauseIsCutOutOfTheClock()
{
    Logger l;
    QSignalSpy resume(&l.logger, &DataLogger::resumeTimeChanged);
    l.logger.logValues(1000, batch({{A, 1}}));
    l.logger.logValues(2000, batch({{A, 2}}));
    QVERIFY(l.logger.set_recordNewData(false));
    l.logger.logValues(5000, batch({{A, 99}})); // dropped
    // The clock moves while recording is off. The logger time must not follow, so resuming reports
    // 2000, the time at which the pause began, and not 12000.
    l.now += 10000;
    QVERIFY(l.logger.set_recordNewData(true));
    QCOMPARE(l.logger.resumeTime(), TimestampMs(2000));
    QCOMPARE(resume.count(), 1);

    // The first batch after the resume ties its stamp to the resume time: 12000 becomes 2000. The
    // same shift of 10000 then applies to the next one, so 12500 becomes 2500.
    l.logger.logValues(12000, batch({{A, 3}}));
    l.logger.logValues(12500, batch({{A, 4}}));
    // Times 2000 and 2000 stand side by side: the last sample before the pause and the first after
    // it share a time, so times ascend but need not differ.
    QCOMPARE(series(l.logger, A, 0, 0, 1 << 20), (QList<float>{1000, 1, 2000, 2, 2000, 3, 2500, 4}));
    QCOMPARE(l.logger.newestRecordedData(), TimestampMs(2500));
}

namespace {
// One batch: the logger clock moves by advance, recording pauses or the
// sender reconnects first when asked, then a batch with the stamp arrives.
struct Arrival
{
    // Pause brackets the clock step with recording off and on, while Reconnect starts a new time
    // base after the clock step.
    enum Before { Nothing, Pause, Reconnect };
    qint64 advance;
    qulonglong stamp;
    // The default lets most rows give just the clock step and the stamp.
    Before before = Nothing;
};
} // namespace

void TestDataLogger::stampsThatGoBackKeepTimesAscending_data()
{
    // The second column has one expected logger time per arrival, in the same order.
    QTest::addColumn<QList<Arrival>>("arrivals");
    QTest::addColumn<QList<float>>("times");
    // A frame late by a little is logged at the last time; later ones keep
    // their own stamps.
    QTest::newRow("jitter") << QList<Arrival>{{0, 1000}, {20, 1020}, {20, 1010}, {30, 1040}, {20, 1060}}
                            << QList<float>{1000, 1020, 1020, 1040, 1060};
    // The stamps 1030, 1060 and 1090 are behind 1100 but still above the first stamp, so they
    // count as late frames and are held at 1100. 1120 is ahead again and keeps its own stamp.
    QTest::newRow("jitter of several frames")
        << QList<Arrival>{{0, 1000}, {100, 1100}, {10, 1030}, {10, 1060}, {10, 1090}, {10, 1120}}
        << QList<float>{1000, 1100, 1100, 1100, 1100, 1120};
    // A restarted sender counts from 0 again; the clock runs on through the gap.
    QTest::newRow("restart") << QList<Arrival>{{0, 10000}, {100, 10100}, {400, 0}, {100, 100}}
                             << QList<float>{10000, 10100, 10500, 10600};
    // Back by more than a few seconds, though above the first stamp.
    QTest::newRow("restart after a long run")
        << QList<Arrival>{{0, 1000}, {60000, 61000}, {200, 8000}, {100, 8100}}
        << QList<float>{1000, 61000, 61200, 61300};
    // 900 lies below the first stamp, so it counts as a restart and not as jitter. The clock has
    // not moved, so it is tied to 1000, and with that shift of 100 the stamp 950 becomes 1050.
    QTest::newRow("nothing elapsed") << QList<Arrival>{{0, 1000}, {0, 900}, {0, 950}} << QList<float>{1000, 1000, 1050};
    // A resume anchors the clock first: no stamp goes back after it.
    QTest::newRow("after a pause") << QList<Arrival>{{0, 1000}, {1000, 2000}, {5000, 0, Arrival::Pause}, {100, 100}}
                                   << QList<float>{1000, 2000, 2000, 2100};
    // A new connection: the service restarted and ran 46 s meanwhile; the
    // minute away shows as a minute.
    QTest::newRow("reconnection") << QList<Arrival>{{0, 1000}, {100, 1100}, {60000, 46000, Arrival::Reconnect},
                                                    {100, 46100}, {100, 46150}, {100, 46300}}
                                  << QList<float>{1000, 1100, 61100, 61200, 61250, 61400};
    // The last sample was at 1100 and 5000 passed, so the new base is 6100 although the stamp says
    // 6090. The difference of 10 carries over, and 6200 becomes 6210.
    QTest::newRow("reconnection to a service that ran on")
        << QList<Arrival>{{0, 1000}, {100, 1100}, {5000, 6090, Arrival::Reconnect}, {100, 6200}}
        << QList<float>{1000, 1100, 6100, 6210};
    // A repeated stamp is stored as a second sample at the same time. The 50 that passed on the
    // clock do not count, since the stamp did not go back.
    QTest::newRow("same stamp twice") << QList<Arrival>{{0, 500}, {50, 500}, {50, 600}} << QList<float>{500, 500, 600};
}

void TestDataLogger::stampsThatGoBackKeepTimesAscending()
{
    QFETCH(QList<Arrival>, arrivals);
    QFETCH(QList<float>, times);
    Logger l;
    // Before any sample a new time base changes nothing: the first stamp
    // is the logger time.
    l.logger.startNewTimeBase();
    float value = 0;
    for (const Arrival& a : arrivals) {
        if (a.before == Arrival::Pause)
            l.logger.set_recordNewData(false);
        // For a paused arrival this step falls between switching recording off and on, so it is
        // cut out. For a reconnection it comes before the new time base, so it shows as a gap.
        l.now += a.advance;
        if (a.before == Arrival::Pause)
            l.logger.set_recordNewData(true);
        if (a.before == Arrival::Reconnect)
            l.logger.startNewTimeBase();
        // Values count up from 1, so the series below also shows that no batch was lost or
        // reordered where several share a time.
        l.logger.logValues(a.stamp, batch({{A, ++value}}));
    }
    QList<float> expected;
    // The query reports times relative to the end of the window, which is the last expected time.
    for (qsizetype k = 0; k < times.size(); ++k)
        expected << times.at(k) - times.constLast() << float(k + 1);
    QCOMPARE(series(l.logger, A, times.constFirst(), times.constLast()), expected);
    QCOMPARE(l.logger.newestRecordedData(), TimestampMs(times.constLast()));
}

void TestDataLogger::currentTimeRunsOnBetweenBatches()
{
    Logger l;
    l.logger.logValues(5000, batch({{A, 1}}));
    QCOMPARE(l.logger.currentTimeMs(0), TimestampMs(5000));
    l.now += 250;
    QCOMPARE(l.logger.currentTimeMs(0), TimestampMs(5250));
    // The argument is added to the current time, and the result may be negative: 5250 - 10000 =
    // -4750.
    QCOMPARE(l.logger.currentTimeMs(-10000), TimestampMs(-4750));
    // The stamp outranks the clock: 250 passed but the batch says 5100, so the current time steps
    // back from 5250 to 5100.
    l.logger.logValues(5100, batch({{A, 1}})); // restarts the timer
    QCOMPARE(l.logger.currentTimeMs(0), TimestampMs(5100));
}

void TestDataLogger::seriesInWindow()
{
    Logger l;
    for (int k = 0; k <= 30; ++k)
        l.logger.logValues(qulonglong(k) * 10, batch({{A, double(k)}}));
    // 100..200 with a margin of 20: samples 80..220, times relative to 200.
    const QList<float> out = series(l.logger, A, 100, 200, 20);
    // Both edges are inclusive: 80, 90 and so on to 220 makes 15 samples, each with a time and a
    // value.
    QCOMPARE(out.size(), 2 * 15);
    QCOMPARE(out.first(), -120.0f);
    QCOMPARE(out[1], 8.0f);
    QCOMPARE(out[out.size() - 2], 20.0f);
    QCOMPARE(out.last(), 22.0f);
    QCOMPARE(series(l.logger, A, 100, 120, 0, false), (QList<float>{10, 11, 12}));
}

void TestDataLogger::flatLineFallback()
{
    // The window 450 to 550 contains just the sample at 500 with value 5. The line is nevertheless
    // drawn at 10, the newest value, since it stands for the present state of the channel.
    Logger l;
    for (int k = 0; k <= 10; ++k)
        l.logger.logValues(qulonglong(k) * 100, batch({{A, double(k)}}));
    // One sample in the window: a line across it at the latest value (10).
    QCOMPARE(series(l.logger, A, 450, 550), (QList<float>{-100, 10, 0, 10}));
    // Without times a short result stays what it is.
    QCOMPARE(series(l.logger, A, 450, 550, 0, false), (QList<float>{5}));
    // A channel the logger does not know gets no flat line, unlike a known one without samples in
    // the window.
    QVERIFY(series(l.logger, KorvanId(999), 450, 550).isEmpty());
}

void TestDataLogger::recentSeries()
{
    Logger l;
    for (int k = 0; k <= 10; ++k)
        l.logger.logValues(qulonglong(k) * 100, batch({{A, k == 8 ? NaN : double(k)}}));
    QList<float> out;
    // The walk goes from the newest sample back to 1000 - 300 = 700 inclusive. The sample at 800
    // is NaN and is left out without ending the walk.
    l.logger.getRecentSeries(A, 1000, 300, out, true);
    QCOMPARE(out, (QList<float>{0, 10, -100, 9, -300, 7}));
    // The same list is passed again and must hold just the new result, so the query replaces its
    // content and does not append.
    l.logger.getRecentSeries(A, 1000, 300, out, false);
    QCOMPARE(out, (QList<float>{10, 9, 7}));
}

void TestDataLogger::recentSeriesStopsAtFirstOlderSample()
{
    // Times out of order, as a loaded file may hold them.
    QTemporaryDir dir;
    const QString path = dir.filePath("unsorted.dlf");
    const QList<TimestampMs> times{950, 0, 900, 1000};
    const QList<QList<float>> raw{{1, 2, 3, 4}};
    const QList<quint32> ids{A.raw()};
    QVERIFY(DataLogFile::write(path, {times, raw, ids, 0, 4, 4}));
    Logger l;
    QVERIFY(l.logger.loadFromFile(path));
    QList<float> out;
    // The limit is 1000 - 200 = 800. Going back from the end, 1000 and 900 are taken, and the
    // sample at 0 ends the walk. The sample at 950 is stored before it and is not reached,
    // although its time would fit.
    l.logger.getRecentSeries(A, 1000, 200, out, false);
    QCOMPARE(out, (QList<float>{4, 3}));
}

void TestDataLogger::valueAtTime_data()
{
    QTest::addColumn<QList<double>>("values"); // at times 0, 10, 20, ...
    QTest::addColumn<TimestampMs>("time");
    QTest::addColumn<double>("expected");
    const QList<double> plain{1, 2, 3};
    QTest::newRow("exact") << plain << TimestampMs(10) << 2.0;
    QTest::newRow("tie takes the earlier") << plain << TimestampMs(5) << 1.0;
    QTest::newRow("nearer later") << plain << TimestampMs(16) << 3.0;
    QTest::newRow("before the oldest") << plain << TimestampMs(-500) << 1.0;
    QTest::newRow("after the newest") << plain << TimestampMs(500) << 3.0;
    // Time 12 is closest to the NaN at 10. Of the finite samples, 20 is 8 away and 0 is 12 away,
    // so 3 is the answer.
    QTest::newRow("NaN skipped") << QList<double>{1, NaN, 3} << TimestampMs(12) << 3.0;
    // With the NaN out of the way 0 and 20 are both 10 away, and the tie again goes to the earlier
    // sample.
    QTest::newRow("NaN skipped, tie") << QList<double>{1, NaN, 3} << TimestampMs(10) << 1.0;
    QTest::newRow("only NaN") << QList<double>{NaN, NaN} << TimestampMs(0) << 0.0;
}

void TestDataLogger::valueAtTime()
{
    QFETCH(QList<double>, values);
    QFETCH(TimestampMs, time);
    QFETCH(double, expected);
    Logger l;
    for (int k = 0; k < values.size(); ++k)
        l.logger.logValues(qulonglong(k) * 10, batch({{A, values[k]}, {B, 0}}));
    QCOMPARE(l.logger.getValueAtTime(A, time), expected);
}

void TestDataLogger::valueAtTimeUnsortedTimes()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("unsorted.dlf");
    const QList<TimestampMs> times{30, 10, 10, 0, 20};
    const QList<QList<float>> raw{{1, 2, 3, 4, 5}, {NaN, NaN, 3, NaN, NaN}};
    const QList<quint32> ids{A.raw(), B.raw()};
    QVERIFY(DataLogFile::write(path, {times, raw, ids, 0, 5, 5}));
    Logger l;
    QVERIFY(l.logger.loadFromFile(path));
    // The samples at index 1 and 2 both have time 10, and the one stored first wins.
    QCOMPARE(l.logger.getValueAtTime(A, 10), 2.0); // the earlier of two equal times
    // The nearest time, 30, is at index 0 and the next nearest, 20, at index 4. A search that
    // relied on sorted times could miss the right one.
    QCOMPARE(l.logger.getValueAtTime(A, 26), 1.0);
    QCOMPARE(l.logger.getValueAtTime(A, 15), 2.0); // tie between 10 and 20: 10 comes first
    // B has a single finite sample, so it answers for any time, however far away.
    QCOMPARE(l.logger.getValueAtTime(B, 100), 3.0);
}

void TestDataLogger::historicValuesPerChannel()
{
    Logger l;
    // B has values at sample 0 and sample 100 only; A everywhere.
    for (int k = 0; k <= 100; ++k) {
        DataLogger::Batch values = batch({{A, double(k)}});
        // The NaN has to be logged explicitly. If B were left out of the batch, its last value
        // would be repeated, and the query at 400 would find a copy right there instead of having
        // to search back to sample 0.
        if (k == 0 || k == 100)
            values.append({B, QVariant(double(k) + 0.5)});
        else
            values.append({B, QVariant(double(NaN))});
        l.logger.logValues(qulonglong(k) * 10, values);
    }
    QSignalSpy spy(&l.logger, &DataLogger::historicValuesChanged);
    l.logger.updateHistoricValues(400);
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy[0][0].value<TimestampMs>(), TimestampMs(400));
    const auto values = spy[0][1].value<DataLogger::Batch>();
    QCOMPARE(values.size(), 2);
    // The pairs come in channel index order, and each channel is searched by itself: A has a
    // sample at 400, B must reach back further.
    QCOMPARE(values[0].first, A);
    QCOMPARE(values[0].second.toFloat(), 40.0f);
    QCOMPARE(values[1].first, B);
    QCOMPARE(values[1].second.toFloat(), 0.5f); // sample 0 is 400 ms away, sample 100 600 ms
}

void TestDataLogger::xySeriesPairsSamplesOfTheSameTime()
{
    Logger l;
    for (int k = 0; k < 20; ++k) {
        const double y = k % 3 == 0 ? NaN : 2.0 * k;
        l.logger.logValues(qulonglong(k) * 10, batch({{A, double(k)}, {B, y}}));
    }
    QList<float> xs;
    QList<float> ys;
    l.logger.getXYSeriesInWindow(A, B, 0, 1000, xs, ys);
    QCOMPARE(xs.size(), ys.size());
    QVERIFY(!xs.isEmpty());
    // Every finite y is twice its x, so a pair made from two different samples would break the
    // equation, and so would a NaN that slipped through.
    for (qsizetype i = 0; i < xs.size(); ++i)
        QCOMPARE(ys[i], 2 * xs[i]);
    // Both lists still hold the previous result here, so this also checks that an unknown channel
    // empties them.
    l.logger.getXYSeriesInWindow(A, KorvanId(999), 0, 1000, xs, ys);
    QVERIFY(xs.isEmpty() && ys.isEmpty());
}

void TestDataLogger::clearKeepsChannelIndexesAndBoundsQueries()
{
    Logger l;
    l.logger.logValues(0, batch({{A, 1}, {B, 2}}));
    l.logger.logValues(10, batch({{A, 3}, {B, 4}}));
    // Clearing drops the samples and the ranges but not the channels or their latest values, as
    // the checks below tell apart.
    l.logger.clear();

    QCOMPARE(l.logger.sampleCount(), 0);
    QVERIFY(series(l.logger, A, 0, 100).isEmpty());
    QCOMPARE(l.logger.getValueAtTime(A, 0), 0.0);
    QCOMPARE(l.logger.getValueRange(A), (ValueRange{0, 100}));
    QList<float> xs;
    QList<float> ys;
    l.logger.getXYSeriesInWindow(A, B, 0, 100, xs, ys);
    QVERIFY(xs.isEmpty());
    QSignalSpy historic(&l.logger, &DataLogger::historicValuesChanged);
    l.logger.updateHistoricValues(0);
    // The signal still comes when nothing is stored, with an empty batch, so a receiver can tell
    // that there are no values.
    QVERIFY(historic[0][1].value<DataLogger::Batch>().isEmpty());
    QCOMPARE(l.logger.getLatestValue(A), 3.0);

    // B is logged again; A keeps index 0 and repeats its value from before.
    l.logger.logValues(500, batch({{B, 7}}));
    const DataLogFile::Content content = saved(l.logger);
    QCOMPARE(content.ids, (QList<quint32>{A.raw(), B.raw()}));
    // One column, since the batch at 500 is the only sample after the clear. A was not in it and
    // repeats the 3 it had before.
    QCOMPARE(content.raw, (QList<QList<float>>{{3}, {7}}));
    QCOMPARE(content.timestamps, (QList<TimestampMs>{500}));
}

void TestDataLogger::channelLimit()
{
    Logger l;
    l.logger.setMaxChannels(2);
    // The ignored message covers one warning, and failOnWarning turns a second one into a failure.
    // Together they check that the logger warns once, although the next batch also has a channel
    // to drop.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("dropping the values of further channels"));
    QTest::failOnWarning(QRegularExpression("dropping"));
    l.logger.logValues(0, batch({{A, 1}, {B, 2}, {C, 3}}));
    // The refused channel comes before A in this batch, and A must still receive its 5.
    l.logger.logValues(10, batch({{KorvanId(400), 4}, {A, 5}}));
    QCOMPARE(l.logger.channelCount(), 2);
    QCOMPARE(l.logger.getLatestValue(A), 5.0);
    QCOMPARE(l.logger.getLatestValue(C), 0.0);
    QCOMPARE(saved(l.logger).ids, (QList<quint32>{A.raw(), B.raw()}));
    // A higher limit takes the channel that was dropped at the same place.
    l.logger.setMaxChannels(3);
    // The batch has the same layout as the one before. A refusal remembered for the first position
    // must not outlive the old limit.
    l.logger.logValues(20, batch({{KorvanId(400), 6}, {A, 7}}));
    QCOMPARE(l.logger.channelCount(), 3);
    QCOMPARE(l.logger.getLatestValue(KorvanId(400)), 6.0);
}

void TestDataLogger::timeStampsBeyondTheLoggerAreRefused()
{
    Logger l;
    l.logger.logValues(1000, batch({{A, 1}}));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("refuses batches stamped beyond"));
    l.logger.logValues(qulonglong(std::numeric_limits<qint64>::max()), batch({{A, 2}}));
    // One line only, however many follow.
    l.logger.logValues(std::numeric_limits<qulonglong>::max(), batch({{A, 3}}));
    // The smallest stamp that is refused. The largest one that is accepted follows below, so the
    // limit is checked from both sides.
    l.logger.logValues(qulonglong(MaxTimestampMs) + 1, batch({{A, 4}}));
    QCOMPARE(l.logger.sampleCount(), 1);
    QCOMPARE(l.logger.newestRecordedData(), 1000);

    // The widest time the logger holds is taken, and the whole span answers.
    l.logger.logValues(qulonglong(MaxTimestampMs), batch({{A, 5}}));
    QCOMPARE(l.logger.sampleCount(), 2);
    QCOMPARE(l.logger.newestRecordedData(), MaxTimestampMs);
    QList<float> out;
    // The window reaches back to time 0, so the sample at 1000 is included, and the newest comes
    // first.
    l.logger.getRecentSeries(A, MaxTimestampMs, MaxTimestampMs, out, false);
    QCOMPARE(out, (QList<float>{5, 1}));
    QCOMPARE(l.logger.getValueAtTime(A, 0), 1.0);

    // Pauses over a clock that jumps back keep the logger clock in range.
    for (int k = 0; k < 3; ++k) {
        l.logger.set_recordNewData(false);
        l.logger.set_recordNewData(true);
        l.logger.logValues(0, batch({{A, 6}}));
        // Stamp 0 was just tied to the resume time, so this one would land beyond the limit by
        // that amount. The test asks only that no stored time exceeds the limit, whichever way
        // that is achieved.
        l.logger.logValues(qulonglong(MaxTimestampMs), batch({{A, 7}}));
    }
    QVERIFY(l.logger.newestRecordedData() <= MaxTimestampMs);
}

void TestDataLogger::queriesTakeAnyWindow()
{
    // Windows reach the logger from plots and files; none overflows.
    constexpr qint64 Min = std::numeric_limits<qint64>::min();
    constexpr qint64 Max = std::numeric_limits<qint64>::max();
    Logger l;
    l.logger.logValues(0, batch({{A, 1}, {B, 2}}));
    l.logger.logValues(100, batch({{A, 3}, {B, 4}}));
    // Taking the margin off the start or adding it to the end would leave the range of qint64,
    // which is undefined behaviour for signed numbers.
    QCOMPARE(series(l.logger, A, Min, Max, Max, false), (QList<float>{1, 3}));
    QList<float> out;
    l.logger.getRecentSeries(A, Max, Max, out, false);
    QCOMPARE(out, (QList<float>{3, 1}));
    // Start minus length would overflow here. Both samples are newer than the given time and are
    // still returned, so that time sets the lower limit but no upper one. Just the values are
    // compared, as the relative times are too large for a float to hold exactly.
    l.logger.getRecentSeries(A, Min, Max, out, true);
    QCOMPARE(out.size(), 4);
    QCOMPARE(out.at(1), 3.0f);
    QCOMPARE(out.at(3), 1.0f);
    QList<float> xs;
    QList<float> ys;
    l.logger.getXYSeriesInWindow(A, B, Min, Max, xs, ys);
    QCOMPARE(xs, (QList<float>{1, 3}));
    QCOMPARE(ys, (QList<float>{2, 4}));
    QCOMPARE(l.logger.getValueAtTime(A, Max), 3.0);
    // The distance from the smallest qint64 to a sample does not fit into qint64 either, yet the
    // oldest sample must win.
    QCOMPARE(l.logger.getValueAtTime(A, Min), 1.0);
    QSignalSpy historic(&l.logger, &DataLogger::historicValuesChanged);
    l.logger.updateHistoricValues(Min);
    QCOMPARE(historic.size(), 1);
    QTemporaryDir dir;
    QVERIFY(l.logger.saveWindowToFile(dir.filePath("all.dlf"), Min, Max));
    DataLogFile::Content content;
    QString error;
    QVERIFY(DataLogFile::read(dir.filePath("all.dlf"), 8, content, error));
    QCOMPARE(content.timestamps, (QList<TimestampMs>{0, 100}));
}

void TestDataLogger::newValuesLoggedIsQueued()
{
    Logger l;
    QSignalSpy spy(&l.logger, &DataLogger::newValuesLogged);
    l.logger.logValues(0, batch({{A, 1}}));
    l.logger.logValues(0, {}); // empty batches store nothing
    // Nothing has arrived yet, because the signal waits in the event queue. It is delivered by
    // processEvents, and the empty batch adds neither a signal nor a sample.
    QCOMPARE(spy.count(), 0);
    QCoreApplication::processEvents();
    QCOMPARE(spy.count(), 1);
    QCOMPARE(l.logger.sampleCount(), 1);
}

void TestDataLogger::receiversMayCallBackIntoTheLogger()
{
    // The lock is not recursive: a receiver that queries the logger would
    // dead-lock if any of these signals came while the lock is held.
    QTemporaryDir dir;
    Logger l;
    int calls = 0;
    // The logger and the test object live in the same thread, so the connections below run this
    // query inside the emission. A signal sent under the lock would make the test hang, not fail
    // with a message.
    const auto query = [&] {
        (void)l.logger.getValueRange(A);
        ++calls;
    };
    connect(&l.logger, &DataLogger::newestRecordedDataChanged, this, query);
    connect(&l.logger, &DataLogger::oldestRecordedDataChanged, this, query);
    connect(&l.logger, &DataLogger::lastOpenedLogPathChanged, this, query);
    connect(&l.logger, &DataLogger::historicValuesChanged, this, query);
    connect(&l.logger, &DataLogger::recordNewDataChanged, this, query);

    l.logger.logValues(10, batch({{A, 1}}));
    l.logger.logValues(20, batch({{A, 2}}));
    l.logger.updateHistoricValues(10);
    const QString path = dir.filePath("a.dlf");
    QVERIFY(l.logger.saveToFile(path));
    QVERIFY(l.logger.loadFromFile(path));
    l.logger.clear();
    // A lower bound on the calls, so that the test cannot pass merely because the signals did not
    // come.
    QVERIFY(calls >= 7);
}

void TestDataLogger::concurrentReadsDuringLogging()
{
    // A second thread reads as a plot renderer would while the GUI thread
    // logs through a wrap of the ring. Every value equals its sample time, so
    // a torn read shows as a mismatch.
    Logger l;
    std::atomic<bool> done{false};
    std::atomic<int> reads{0};
    std::atomic<int> mismatches{0};
    std::thread reader([&] {
        QList<float> out;
        while (!done.load()) {
            // The window end is fixed before the query. More batches may arrive in between, but
            // the returned times stay relative to this number, so adding it gives back the sample
            // time.
            const TimestampMs newest = l.logger.currentTimeMs(0);
            l.logger.getSeriesInWindow(A, newest - 5000, newest, 0, out, true);
            // Up to four entries may be the flat line, whose times are the window edges and not
            // sample times, so the check would not hold for them.
            if (out.size() > 4) {
                for (qsizetype i = 0; i + 1 < out.size(); i += 2)
                    mismatches += out[i] + float(newest) != out[i + 1];
            }
            l.logger.getRecentSeries(B, newest, 5000, out, false);
            (void)l.logger.getValueRange(A);
            (void)l.logger.getValueAtTime(B, newest - 100);
            ++reads;
        }
    });
    for (int k = 1; k <= DataLogger::RingCapacity + 10000; ++k)
        l.logger.logValues(qulonglong(k), batch({{A, double(k)}, {B, double(k)}}));
    // The writer may finish before the new thread has done much. Waiting for ten rounds makes sure
    // that the reader really ran.
    while (reads.load() < 10)
        std::this_thread::yield();
    // The flag must be set before the join, or the reader would loop on and the join would not
    // return.
    done = true;
    reader.join();
    QCOMPARE(mismatches.load(), 0);
}

void TestDataLogger::readsBetweenBatchesSeeTheNewestSample()
{
    // Reads between batches, part-way through runs of stored samples, see
    // each sample as stored; a channel that first appears in the middle of a
    // run, after samples no read has seen yet, has no value before it.
    Logger l;
    constexpr int Batches = 50;
    // Reads happen after every fifth batch, so B appears between those at 20 and 25, when samples
    // 21 and 22 have not been read yet.
    constexpr int FirstOfB = 23;
    // QCOMPARE returns from the lambda alone. A failure is still recorded, but the loop that calls
    // it goes on.
    const auto checkA = [&](int newest) {
        QCOMPARE(l.logger.getValueAtTime(A, TimestampMs(newest) * 10), double(newest));
        const QList<float> out = series(l.logger, A, 0, TimestampMs(newest) * 10, 0, false);
        QCOMPARE(out.size(), newest + 1);
        for (int j = 0; j <= newest; ++j)
            QCOMPARE(out[j], float(j));
    };
    for (int k = 0; k < Batches; ++k) {
        DataLogger::Batch b = batch({{A, double(k)}});
        // More channels, so that the turn-by-turn range recomputation reads A
        // only now and then.
        for (int c = 1; c < 8; ++c)
            b.append({KorvanId(KorvanId::Raw(1000 + c)), QVariant(double(k))});
        if (k >= FirstOfB)
            b.append({B, QVariant(double(-k))});
        l.logger.logValues(qulonglong(k) * 10, b);
        if (k % 5 == 0)
            checkA(k);
    }
    checkA(Batches - 1);
    QCOMPARE(series(l.logger, B, 0, (Batches - 1) * 10, 0, false).size(), Batches - FirstOfB);
    const DataLogFile::Content content = saved(l.logger);
    // A has index 0, the seven extra channels 1 to 7, and B, which came last, index 8.
    QCOMPARE(content.raw.size(), 9);
    for (int k = 0; k < Batches; ++k) {
        QCOMPARE(content.raw[0][k], float(k));
        // The slots before B first appeared must be NaN and not 0, or they would pass for real
        // samples.
        QVERIFY(sameFloat(content.raw[8][k], k < FirstOfB ? NaN : float(-k)));
    }

    // Two readers at once after a batch get the same newest samples.
    l.logger.logValues(Batches * 10, batch({{A, 0.5}, {B, -0.5}}));
    QList<float> first;
    QList<float> second;
    std::thread other([&] { first = series(l.logger, B, 0, Batches * 10, 0, false); });
    second = series(l.logger, B, 0, Batches * 10, 0, false);
    // The first list is written by the other thread, so it may be read only after the join.
    other.join();
    QCOMPARE(first, second);
    // 50 batches and one more, less the 23 before B appeared, leave 28 samples.
    QCOMPARE(second.size(), Batches + 1 - FirstOfB);
    QCOMPARE(second.constLast(), -0.5f);
}

// The moc output is included after this because the Q_OBJECT class is declared in a source file
// and not in a header. Without it the meta-object code of the class would be missing when linking.
VIRELOOP_TEST_MAIN_CORE(TestDataLogger)
#include "tst_datalogger.moc"
