/*
 * Tests the plot presenter on top of a real DataLogger with a clock the tests move by hand.
 * Batches go into the logger, reach the presenter through the event loop and move its window while
 * it follows; pausing stops recording and hands the window to pan, zoom and the cursor. Most
 * expected numbers come from one synthetic log in which a value equals its time divided by 100.
 * Later tests cover log files and extreme times and factors.
 */
#include "TestEnvironment.h"

#include "presenter/datalogger/DataLoggerPresenter.h"
#include "service/datalogger/DataLogFile.h"
#include "service/datalogger/DataLogger.h"

#include <QCoreApplication>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <limits>

namespace {

constexpr auto Index0 = PlotDataSource::INDEX_REALTIME_FIXED_WINDOW;
const KorvanId X(10);
const KorvanId Y(20);

// The logger is declared before the presenter, which keeps a pointer to it, and so is destroyed
// after it.
struct Fixture
{
    qint64 now = 0;
    DataLogger logger{nullptr};
    DataLoggerPresenter presenter{&logger, nullptr};

    Fixture()
    {
        // Time stands still until a test changes now, which makes window ends exact numbers. The
        // lambda holds this, so a Fixture must stay where it was built.
        logger.setClock([this] { return now; });
    }

    // One batch per 100 ms from `from` to `to` (inclusive), X = t / 100 and
    // Y = 2 X except at every third sample, delivered through the event loop.
    void log(int from, int to)
    {
        // Both ends count, so 0 to 20000 gives 201 batches. The integer division makes X a whole
        // number: t = 400 gives X = 4 and Y = 8, while t = 300 gives X = 3 and Y not a number, as
        // does t = 0.
        for (int t = from; t <= to; t += 100) {
            const double x = t / 100;
            const double y = (t / 100) % 3 ? 2 * x : std::numeric_limits<double>::quiet_NaN();
            logger.logValues(qulonglong(t), {{X, QVariant(x)}, {Y, QVariant(y)}});
        }
        // The presenter sees the batches only once the event loop has run, so the window is not up
        // to date before this call.
        QCoreApplication::processEvents();
    }

    // Paused with the manual window start..end over a log of 0..100000.
    void pausedWindow(TimestampMs start, TimestampMs end)
    {
        // Logging comes first because a paused logger drops batches, and pausing comes before
        // setWindow() so the window no longer follows the data.
        log(0, 100000);
        presenter.set_paused(true);
        presenter.setWindow(start, end);
    }

    [[nodiscard]] std::pair<double, double> window() const
    {
        return {presenter.windowStartTimeMs(), presenter.windowEndTimeMs()};
    }
};

// Takes the first argument of each recorded updated() signal, in the order they were sent.
QList<PlotDataSource::PlotUpdateReason> reasons(const QSignalSpy& spy)
{
    QList<PlotDataSource::PlotUpdateReason> result;
    for (const QList<QVariant>& args : spy)
        result.append(args[0].value<PlotDataSource::PlotUpdateReason>());
    return result;
}

} // namespace

class TestDataLoggerPresenter : public QObject
{
    Q_OBJECT

private slots:
    void construction();
    void followsTheLoggerClock();
    void pauseFreezesTheWindowAndResumeRecords();
    void pins();
    void followingWindowIsBounded_data();
    void followingWindowIsBounded();
    void realTimeWindowValidity_data();
    void realTimeWindowValidity();
    void timePerDivision_data();
    void timePerDivision();
    void pan_data();
    void pan();
    void zoom_data();
    void zoom();
    void setWindowNeverHasZeroWidth();
    void panOverASingleSample();
    void cursorPausesAndShowsHistoricValues();
    void panCursorStaysInTheWindow();
    void queriesServeOnlyTheRealtimeIndex();
    void seriesFollowTheMode();
    void xySeriesPairSamplesOfTheSameTime();
    void fileCommands();
    void failedLoadKeepsTheLog();
    void filesWithTimesBeyondTheLoggerAreRefused_data();
    void filesWithTimesBeyondTheLoggerAreRefused();
    void hostileWindowsStayInRange();
    void clearDataLogger();
};

// set_paused() returns whether the state changed, hence false when a running presenter is told to
// run.
void TestDataLoggerPresenter::construction()
{
    Fixture f;
    QCOMPARE(f.presenter.timePerDivisionMs(), 1000.0);
    QCOMPARE(f.window(), std::make_pair(0.0, 0.0));
    QVERIFY(f.presenter.followNewData());
    QVERIFY(f.presenter.recordNewData());
    QVERIFY(!f.presenter.paused());
    QVERIFY(!f.presenter.set_paused(false));
}

void TestDataLoggerPresenter::followsTheLoggerClock()
{
    Fixture f;
    QSignalSpy updated(&f.presenter, &PlotDataSource::updated);
    f.log(0, 20000);
    // The default window is 10000 ms wide, so it covers the second half of the log.
    QCOMPARE(f.window(), std::make_pair(10000.0, 20000.0));
    QCOMPARE(f.presenter.windowTotalTimeMs(), 10000.0);
    QCOMPARE(f.presenter.loggedStartTimeMs(), 0.0);
    QCOMPARE(f.presenter.loggedEndTimeMs(), 20000.0);
    QCOMPARE(f.presenter.loggedTotalTimeMs(), 20000.0);
    // Per batch: new data first, then the moved window ends.
    QCOMPARE(reasons(updated).mid(0, 3),
             (QList<PlotDataSource::PlotUpdateReason>{PlotDataSource::UPDATE_NEW_DATA, PlotDataSource::UPDATE_WINDOW,
                                                      PlotDataSource::UPDATE_WINDOW}));

    // The window end is the newest sample plus the time since it came.
    f.now += 40;
    f.log(20100, 20100);
    QCOMPARE(f.window(), std::make_pair(10100.0, 20100.0));
    f.now += 30;
    // The empty batch at 20200 does not count as the newest sample. The one at 20150 arrived 30 ms
    // before the events are processed, so the window ends at 20150 + 30 = 20180. The delay in the
    // event queue counts as elapsed time.
    f.logger.logValues(20200, {});
    f.logger.logValues(20150, {{X, QVariant(1.0)}});
    f.now += 30;
    QCoreApplication::processEvents();
    QCOMPARE(f.presenter.windowEndTimeMs(), 20180.0);
}

void TestDataLoggerPresenter::pauseFreezesTheWindowAndResumeRecords()
{
    Fixture f;
    f.log(0, 20000);
    QVERIFY(f.presenter.set_paused(true));
    QVERIFY(!f.presenter.followNewData());
    QVERIFY(!f.presenter.recordNewData());
    QVERIFY(!f.logger.recordNewData());
    f.log(20100, 30000); // dropped
    QCOMPARE(f.window(), std::make_pair(10000.0, 20000.0));
    // Still the 201 samples from before the pause; the 100 batches sent while paused are gone for
    // good.
    QCOMPARE(f.logger.sampleCount(), 201);

    // Time passing during the pause must not show up: the resume time is the last logged time,
    // 20000, not 25000.
    f.now += 5000;
    QVERIFY(f.presenter.set_paused(false));
    QVERIFY(f.logger.recordNewData());
    QVERIFY(f.presenter.followNewData());
    QCOMPARE(f.presenter.resumeTimeMs(), 20000.0);
    // The pause is cut out: the next batch continues at 20000.
    f.log(40000, 40000);
    // Later batches are shifted back by the length of the gap, so the one stamped 40000 is stored
    // at 20000.
    QCOMPARE(f.presenter.loggedEndTimeMs(), 20000.0);
}

void TestDataLoggerPresenter::pins()
{
    Fixture f;
    f.log(0, 20000);
    // The window is never empty: pinning the start shows 1 ms until it grows.
    f.presenter.pinWindowStartToNow();
    QCOMPARE(f.window(), std::make_pair(20000.0, 20001.0));
    QCOMPARE(f.presenter.windowTotalTimeMs(), 1.0);
    f.log(20100, 22000);
    // Only the start is fixed, so the end keeps following to 22000.
    QCOMPARE(f.window(), std::make_pair(20000.0, 22000.0)); // grows from the pin

    f.presenter.pinWindowEndToNow();
    f.log(22100, 25000);
    // With both ends pinned the window stands still, although recording goes on to 25000.
    QCOMPARE(f.window(), std::make_pair(20000.0, 22000.0));
    QCOMPARE(f.presenter.windowTotalTimeMs(), 2000.0);

    f.presenter.unpinWindow();
    // Back to following: the last 10000 ms before the newest sample at 25000.
    QCOMPARE(f.window(), std::make_pair(15000.0, 25000.0));

    // Both ends pinned at the same moment, or a following window of no
    // width, still leave 1 ms.
    f.presenter.pinWindowStartToNow();
    f.presenter.pinWindowEndToNow();
    f.log(25100, 25500);
    QCOMPARE(f.window(), std::make_pair(25000.0, 25001.0));
    f.presenter.unpinWindow();
    f.presenter.set_defaultRealTimeWindowMs(0.0);
    f.log(25600, 25600);
    // A default width of 0 is widened to 1 ms at the end, giving 25600 to 25601.
    QCOMPARE(f.window(), std::make_pair(25600.0, 25601.0));
    QCOMPARE(f.presenter.windowTotalTimeMs(), 1.0);
}

void TestDataLoggerPresenter::followingWindowIsBounded_data()
{
    QTest::addColumn<double>("window");
    QTest::addColumn<double>("expectedStart");
    // The widest window is 2147483647 ms, the largest 32-bit int. The first three rows therefore
    // start at 3000000000 - 2147483647 = 852516353, while not-a-number counts as no width and
    // starts at the end itself.
    const double end = 3000000000.0; // past the range of an int
    QTest::newRow("widest") << 2147483647.0 << end - 2147483647.0;
    QTest::newRow("wider") << 1e12 << end - 2147483647.0;
    QTest::newRow("infinite") << std::numeric_limits<double>::infinity() << end - 2147483647.0;
    QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << end;
}

void TestDataLoggerPresenter::followingWindowIsBounded()
{
    QFETCH(double, window);
    QFETCH(double, expectedStart);
    Fixture f;
    f.presenter.set_defaultRealTimeWindowMs(window);
    f.logger.logValues(3000000000, {{X, QVariant(1.0)}});
    QCoreApplication::processEvents();
    QCOMPARE(f.presenter.windowStartTimeMs(), expectedStart);
    // The start plus one matters only in the not-a-number row, where the start equals the newest
    // time and the end moves to 3000000001.
    QCOMPARE(f.presenter.windowEndTimeMs(), std::max(3000000000.0, expectedStart + 1));
}

// Valid widths are above 0 and at most 2147483647; even 1e-300 passes, while 2147483648 does not.
void TestDataLoggerPresenter::realTimeWindowValidity_data()
{
    QTest::addColumn<double>("window");
    QTest::addColumn<bool>("valid");
    QTest::newRow("one") << 1.0 << true;
    QTest::newRow("fraction") << 12.5 << true;
    QTest::newRow("tiny") << 1e-300 << true;
    QTest::newRow("widest") << 2147483647.0 << true;
    QTest::newRow("too wide") << 2147483648.0 << false;
    QTest::newRow("zero") << 0.0 << false;
    QTest::newRow("negative") << -10.0 << false;
    QTest::newRow("infinite") << std::numeric_limits<double>::infinity() << false;
    QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << false;
}

// The rule answers alike called natively and from a scene.
void TestDataLoggerPresenter::realTimeWindowValidity()
{
    QFETCH(double, window);
    QFETCH(bool, valid);
    QCOMPARE(DataLoggerPresenter::isValidRealTimeWindowMs(window), valid);
    // Starts as the opposite of the expected answer, so a call that returned nothing would fail
    // the comparison.
    bool invoked = !valid;
    Fixture f;
    QVERIFY(QMetaObject::invokeMethod(&f.presenter, "isValidRealTimeWindowMs", Q_RETURN_ARG(bool, invoked),
                                      Q_ARG(double, window)));
    QCOMPARE(invoked, valid);
}

void TestDataLoggerPresenter::timePerDivision_data()
{
    QTest::addColumn<bool>("paused");
    QTest::addColumn<TimestampMs>("span");
    QTest::addColumn<double>("step");
    // Rows sit on both sides of each limit, and the limit itself takes the larger step: 1999 ms
    // gives 100, 2000 ms gives 200. Above 15000 ms the step stays at 2000.
    const QList<std::pair<TimestampMs, double>> table{{799, 10},     {800, 100},    {1999, 100},  {2000, 200},
                                                      {3999, 200},   {4000, 500},   {6999, 500},  {7000, 1000},
                                                      {14999, 1000}, {15000, 2000}, {90000, 2000}};
    for (const auto& [span, step] : table)
        QTest::addRow("paused %lld", qlonglong(span)) << true << span << step;
    // Not paused: the default window decides (10000 ms).
    QTest::newRow("live 700") << false << TimestampMs(700) << 1000.0;
}

// The step depends on the window span only while paused. Live, the span of 700 is ignored and the
// default of 10000 ms gives 1000.
void TestDataLoggerPresenter::timePerDivision()
{
    QFETCH(bool, paused);
    QFETCH(TimestampMs, span);
    QFETCH(double, step);
    Fixture f;
    f.presenter.set_paused(paused);
    f.presenter.setWindow(1000, 1000 + span);
    QCOMPARE(f.presenter.timePerDivisionMs(), step);
}

void TestDataLoggerPresenter::pan_data()
{
    QTest::addColumn<TimestampMs>("start");
    QTest::addColumn<TimestampMs>("end");
    QTest::addColumn<double>("factor");
    QTest::addColumn<double>("expectedStart");
    QTest::addColumn<double>("expectedEnd");
    // The shift is width * factor / 200, so 100 moves by half a window: 1000 * 100 / 200 = 500. A
    // factor of -20 moves back by 100.
    QTest::newRow("half a window later") << TimestampMs(10000) << TimestampMs(11000) << 100.0 << 10500.0 << 11500.0;
    QTest::newRow("a tenth earlier") << TimestampMs(10000) << TimestampMs(11000) << -20.0 << 9900.0 << 10900.0;
    // The window keeps its width at the edges of the log.
    QTest::newRow("past the start") << TimestampMs(0) << TimestampMs(1000) << -100.0 << 0.0 << 1000.0;
    // The width is 400 and the shift 200, which would end at 100100; the window is pushed back to
    // end at 100000 with its width kept.
    QTest::newRow("past the end") << TimestampMs(99500) << TimestampMs(99900) << 100.0 << 99600.0 << 100000.0;
    // A window wider than the log cannot keep its width and becomes the log's own range, 0 to
    // 100000.
    QTest::newRow("wider than the log") << TimestampMs(-5000) << TimestampMs(200000) << 10.0 << 0.0 << 100000.0;
    // The shift of 1.5 ms is cut to 1, and both ends move by the same whole number, so the width
    // stays 3.
    QTest::newRow("odd width") << TimestampMs(10000) << TimestampMs(10003) << -100.0 << 9999.0 << 10002.0;
}

void TestDataLoggerPresenter::pan()
{
    QFETCH(TimestampMs, start);
    QFETCH(TimestampMs, end);
    QFETCH(double, factor);
    QFETCH(double, expectedStart);
    QFETCH(double, expectedEnd);
    Fixture f;
    f.pausedWindow(start, end);
    QSignalSpy updated(&f.presenter, &PlotDataSource::updated);
    f.presenter.pan(factor);
    QCOMPARE(f.window(), std::make_pair(expectedStart, expectedEnd));
    QCOMPARE(reasons(updated).last(), PlotDataSource::UPDATE_PAN_ZOOM);
}

void TestDataLoggerPresenter::zoom_data()
{
    QTest::addColumn<TimestampMs>("start");
    QTest::addColumn<TimestampMs>("end");
    QTest::addColumn<double>("cursor"); // 0: outside the window
    QTest::addColumn<double>("factor");
    QTest::addColumn<double>("expectedStart");
    QTest::addColumn<double>("expectedEnd");
    // The factor is the percentage of the width taken away: 10 % of 100 ms is 10, 5 from each
    // side. A negative factor widens the window.
    QTest::newRow("centre") << TimestampMs(10000) << TimestampMs(10100) << 0.0 << 10.0 << 10005.0 << 10095.0;
    QTest::newRow("refused at 10 ms") << TimestampMs(10000) << TimestampMs(10100) << 0.0 << 50.0 << 10000.0 << 10100.0;
    // The centred result would be 10050 to 10950. With the cursor left of the middle it moves a
    // further 55 ms to the left, giving 9995 to 10895; the next row mirrors this to the right.
    QTest::newRow("cursor at 20 %") << TimestampMs(10000) << TimestampMs(11000) << 10200.0 << 10.0 << 9995.0 << 10895.0;
    QTest::newRow("cursor at 80 %") << TimestampMs(10000) << TimestampMs(11000) << 10800.0 << 10.0 << 10105.0
                                    << 11005.0;
    QTest::newRow("cursor near the middle")
        << TimestampMs(10000) << TimestampMs(11000) << 10500.0 << 10.0 << 10050.0 << 10950.0;
    // -100 doubles the width, adding 500 ms on each side.
    QTest::newRow("out") << TimestampMs(10000) << TimestampMs(11000) << 0.0 << -100.0 << 9500.0 << 11500.0;
    // Doubling 89000 ms around 45500 would give -43500 to 134500, which is cut to the log.
    QTest::newRow("out past the log") << TimestampMs(1000) << TimestampMs(90000) << 0.0 << -100.0 << 0.0 << 100000.0;
    // Drifting past the start moves the narrower window back into the log.
    QTest::newRow("in near the start") << TimestampMs(0) << TimestampMs(1000) << 100.0 << 10.0 << 0.0 << 900.0;
}

void TestDataLoggerPresenter::zoom()
{
    QFETCH(TimestampMs, start);
    QFETCH(TimestampMs, end);
    QFETCH(double, cursor);
    QFETCH(double, factor);
    QFETCH(double, expectedStart);
    QFETCH(double, expectedEnd);
    Fixture f;
    f.pausedWindow(start, end);
    // Setting the cursor sends its own updated() signal, so the spy is made afterwards and records
    // the zoom alone.
    if (cursor != 0.0)
        f.presenter.setCursorFromTimeValue(Index0, cursor);
    QSignalSpy updated(&f.presenter, &PlotDataSource::updated);
    f.presenter.zoom(factor);
    QCOMPARE(f.window(), std::make_pair(expectedStart, expectedEnd));
    QCOMPARE(reasons(updated).last(), PlotDataSource::UPDATE_PAN_ZOOM);
}

// An empty window is widened to 1 ms at its end, and reversed ends are swapped.
void TestDataLoggerPresenter::setWindowNeverHasZeroWidth()
{
    Fixture f;
    f.pausedWindow(500, 500);
    QCOMPARE(f.window(), std::make_pair(500.0, 501.0));
    f.presenter.setWindow(900, 700);
    QCOMPARE(f.window(), std::make_pair(700.0, 900.0));
}

// Clamped to a log of one sample, the window shows that sample.
void TestDataLoggerPresenter::panOverASingleSample()
{
    Fixture f;
    f.log(5000, 5000);
    f.presenter.set_paused(true);
    f.presenter.setWindow(4000, 6000);
    // The shift of 500 gives 4500 to 6500, wider than a log that has only the time 5000. Clamping
    // leaves both ends at 5000, and the end is then moved on by 1 ms.
    f.presenter.pan(50);
    QCOMPARE(f.window(), std::make_pair(5000.0, 5001.0));
}

// Setting the cursor on a running presenter pauses it, stops recording and asks the logger for the
// values of that moment.
void TestDataLoggerPresenter::cursorPausesAndShowsHistoricValues()
{
    Fixture f;
    f.log(0, 20000);
    QSignalSpy cursor(&f.presenter, &PlotDataSource::cursorTimeMsChanged);
    QSignalSpy updated(&f.presenter, &PlotDataSource::updated);
    QSignalSpy historic(&f.logger, &DataLogger::historicValuesChanged);
    f.presenter.setCursorFromTimeValue(PlotDataSource::INDEX_UNKNOWN, 12340.0); // any index
    QCOMPARE(f.presenter.cursorTimeMs(), 12340.0);
    QVERIFY(f.presenter.paused());
    QVERIFY(!f.logger.recordNewData());
    QCOMPARE(cursor.count(), 1);
    QCOMPARE(historic.count(), 1);
    QCOMPARE(historic[0][0].value<TimestampMs>(), TimestampMs(12340));
    QCOMPARE(reasons(updated).last(), PlotDataSource::UPDATE_CURSOR);
    // The sample at 12300 answers for the cursor at 12340, so X is 123.
    QCOMPARE(f.presenter.getCursorValue(Index0, X.raw()), 123.0);

    // The same time again: no cursor signal, still an update.
    f.presenter.setCursorFromTimeValue(Index0, 12340.0);
    // cursorTimeMsChanged reports real changes only, whereas updated() is sent for each call.
    QCOMPARE(cursor.count(), 1);
    QCOMPARE(reasons(updated).last(), PlotDataSource::UPDATE_CURSOR);
}

void TestDataLoggerPresenter::panCursorStaysInTheWindow()
{
    Fixture f;
    f.pausedWindow(10000, 11000);
    f.presenter.setCursorFromTimeValue(Index0, 10500);
    // Uses the same scale as pan(): 1000 * 20 / 200 = 100 ms. A factor of 300 would reach 12100
    // and is held at the window end; -1000 is held at the start.
    f.presenter.panCursor(20); // a tenth of the width
    QCOMPARE(f.presenter.cursorTimeMs(), 10600.0);
    f.presenter.panCursor(300);
    QCOMPARE(f.presenter.cursorTimeMs(), 11000.0);
    f.presenter.panCursor(-1000);
    QCOMPARE(f.presenter.cursorTimeMs(), 10000.0);
    QVERIFY(f.presenter.paused());
}

// Only the realtime index has data. Queries for the other sources leave the output arrays alone
// and return zero, an empty range or no colours.
void TestDataLoggerPresenter::queriesServeOnlyTheRealtimeIndex()
{
    Fixture f;
    f.log(0, 2000);
    const auto flags = f.presenter.availableDataIndexes();
    QVERIFY(flags[0]);
    for (int i = 1; i < PlotDataSource::INDEX_COUNT; ++i)
        QVERIFY(!flags[i]);

    for (const auto index : {PlotDataSource::INDEX_REFERENCE, PlotDataSource::INDEX_ADDITIONAL_REFERENCE_BEST,
                             PlotDataSource::INDEX_UNKNOWN}) {
        // Filled beforehand so that a query which cleared or appended to it would show.
        PlotSeriesData out{{1}, {2}};
        f.presenter.getTimeSeries(index, X.raw(), out);
        f.presenter.getXYSeries(index, X.raw(), Y.raw(), out);
        QCOMPARE(out.x, QList<float>{1});
        QCOMPARE(out.y, QList<float>{2});
        QCOMPARE(f.presenter.getValueRange(index, X.raw()), ValueRange{});
        QCOMPARE(f.presenter.getValueAtTime(index, X.raw(), 1000), 0.0);
        QCOMPARE(f.presenter.getCursorValue(index, X.raw()), 0.0);
        QCOMPARE(f.presenter.getValueAtValue(index, X.raw(), Y.raw(), 3), 0.0);
        QVERIFY(!f.presenter.getTraceColors(index));
    }
    QVERIFY(!f.presenter.getTraceColors(Index0));

    // Following: the latest value; paused: the value at the cursor, and no
    // value at a value.
    QCOMPARE(f.presenter.getCursorValue(Index0, X.raw()), 20.0);
    // While following, the asked value of 3 plays no part and the latest X, 2000 / 100 = 20, comes
    // back.
    QCOMPARE(f.presenter.getValueAtValue(Index0, X.raw(), Y.raw(), 3), 20.0);
    QCOMPARE(f.presenter.getValueAtTime(Index0, X.raw(), 1049), 10.0);
    // The range reaches above the data: the largest X in the log is 20.
    QCOMPARE(f.presenter.getValueRange(Index0, X.raw()).max, 21.0);
    f.presenter.set_paused(true);
    QCOMPARE(f.presenter.getCursorValue(Index0, X.raw()), 0.0); // cursor at 0
    QCOMPARE(f.presenter.getValueAtValue(Index0, X.raw(), Y.raw(), 3), 0.0);
    QCOMPARE(f.presenter.channelName(X.raw()), QString());
    QCOMPARE(f.presenter.decPlaces(X.raw()), 0);
}

// A time series comes back in y alone, as pairs of time relative to the window end and value; x
// stays empty.
void TestDataLoggerPresenter::seriesFollowTheMode()
{
    Fixture f;
    f.log(0, 20000);
    PlotSeriesData out;
    // Following: newest first, back to a second before the window start.
    f.presenter.getTimeSeries(Index0, X.raw(), out);
    // From 9000, a second before the window start, to 20000 there are 111 samples with two numbers
    // each. The last pair is 9000 - 20000 = -11000 with the value 90.
    QCOMPARE(out.y.size(), 2 * 111);
    QCOMPARE(out.y.mid(0, 4), (QList<float>{0, 200, -100, 199}));
    QCOMPARE(out.y.mid(out.y.size() - 2), (QList<float>{-11000, 90}));
    QVERIFY(out.x.isEmpty());

    // Paused: oldest first over the window with a margin of a second.
    f.presenter.set_paused(true);
    f.presenter.setWindow(5000, 6000);
    f.presenter.getTimeSeries(Index0, X.raw(), out);
    // The margin widens 5000..6000 to 4000..7000, which holds 31 samples. Times count from the
    // window end at 6000, so the first is -2000 and those in the right margin are positive.
    QCOMPARE(out.y.size(), 2 * 31);
    QCOMPARE(out.y.mid(0, 2), (QList<float>{-2000, 40}));
    QCOMPARE(out.y.mid(out.y.size() - 2), (QList<float>{1000, 70}));
}

void TestDataLoggerPresenter::xySeriesPairSamplesOfTheSameTime()
{
    Fixture f;
    f.log(0, 20000);
    for (const bool paused : {false, true}) {
        f.presenter.set_paused(paused);
        PlotSeriesData out;
        f.presenter.getXYSeries(Index0, X.raw(), Y.raw(), out);
        QCOMPARE(out.x.size(), out.y.size());
        // Of the 101 samples from 10000 to 20000, 33 have an X divisible by 3 and so no Y. They
        // are left out, otherwise the comparison with 2 * X below would fail on them.
        QVERIFY(out.x.size() > 50);
        for (qsizetype i = 0; i < out.x.size(); ++i)
            QCOMPARE(out.y[i], 2 * out.x[i]);
        // Following, the newest sample first; paused, the oldest.
        QCOMPARE(out.x.first(), paused ? 100.0f : 200.0f);
        QVERIFY(paused ? std::is_sorted(out.x.cbegin(), out.x.cend()) : std::is_sorted(out.x.crbegin(), out.x.crend()));
    }
    // A window just pinned at the newest sample is 1 ms wide and holds it.
    f.presenter.set_paused(false);
    // The window is now 20000 to 20001, so the single pair 200 and 400 replaces the contents put
    // into out.
    f.presenter.pinWindowStartToNow();
    PlotSeriesData out{{1}, {2}};
    f.presenter.getXYSeries(Index0, X.raw(), Y.raw(), out);
    QCOMPARE(out.x, QList<float>{200});
    QCOMPARE(out.y, QList<float>{400});
}

// Saves a whole log and its visible window with one fixture, then loads both files into another
// that holds a different log.
void TestDataLoggerPresenter::fileCommands()
{
    QTemporaryDir dir;
    const QUrl whole = QUrl::fromLocalFile(dir.filePath("run 1.dlf"));
    const QUrl part = QUrl::fromLocalFile(dir.filePath("part.dlf"));
    {
        Fixture f;
        f.log(0, 20000);
        QVERIFY(f.presenter.saveToFile(whole));
        QVERIFY(f.presenter.saveVisibleWindowToFile(part)); // 10000..20000
    }
    Fixture f;
    f.log(0, 1000);
    // The loads below happen while paused; resuming at the end throws the loaded log away.
    f.presenter.set_paused(true);
    QSignalSpy opened(&f.logger, &DataLogger::logFileOpened);
    QVERIFY(f.presenter.loadFromFile(part));
    QCOMPARE(opened.count(), 1);
    QCOMPARE(f.presenter.lastOpenedLogName(), QStringLiteral("part.dlf"));
    QVERIFY(!f.presenter.followNewData());
    // Loading shows the file's full range, and the step per division follows from its 10000 ms
    // span.
    QCOMPARE(f.window(), std::make_pair(10000.0, 20000.0));
    QCOMPARE(f.presenter.loggedStartTimeMs(), 10000.0);
    QCOMPARE(f.presenter.timePerDivisionMs(), 1000.0);

    QVERIFY(f.presenter.loadFromFile(whole));
    QCOMPARE(f.presenter.lastOpenedLogName(), QStringLiteral("run 1.dlf"));
    QCOMPARE(f.window(), std::make_pair(0.0, 20000.0));

    // Resuming drops the loaded log and its name.
    QVERIFY(f.presenter.set_paused(false));
    QVERIFY(f.presenter.lastOpenedLogName().isEmpty());
    // Unlike a recorded log, which survives a pause, a loaded one is emptied so that recording
    // starts afresh.
    QCOMPARE(f.logger.sampleCount(), 0);
}

// A load that fails for a missing or cut file keeps the log, its name and the window, and reports
// the failure once.
void TestDataLoggerPresenter::failedLoadKeepsTheLog()
{
    QTemporaryDir dir;
    const QUrl good = QUrl::fromLocalFile(dir.filePath("good.dlf"));
    const QString truncated = dir.filePath("cut.dlf");
    {
        Fixture f;
        f.log(0, 20000);
        QVERIFY(f.presenter.saveToFile(good));
    }
    QFile whole(good.toLocalFile());
    QVERIFY(whole.open(QIODevice::ReadOnly));
    QFile cut(truncated);
    // Copies the first half of a valid file, so the damage is missing data and not a foreign
    // format.
    QVERIFY(cut.open(QIODevice::WriteOnly) && cut.write(whole.read(whole.size() / 2)) > 0);
    // Closing flushes the buffered bytes; the loader opens the file by path and would otherwise
    // find it shorter still.
    cut.close();

    Fixture f;
    f.log(0, 1000);
    f.presenter.set_paused(true);
    QVERIFY(f.presenter.loadFromFile(good));
    // A window other than the full range, so a load that reset the window before failing would be
    // noticed.
    f.presenter.setWindow(2000, 3000);
    QSignalSpy failed(&f.presenter, &DataLoggerPresenter::logLoadFailed);
    for (const QString& path : {dir.filePath("missing.dlf"), truncated}) {
        QVERIFY(!f.presenter.loadFromFile(QUrl::fromLocalFile(path)));
        QCOMPARE(f.presenter.lastOpenedLogName(), QStringLiteral("good.dlf"));
        QCOMPARE(f.logger.sampleCount(), 201);
        QCOMPARE(f.window(), std::make_pair(2000.0, 3000.0));
    }
    QCOMPARE(failed.count(), 2);
    // The signal carries the bare file name first and then a reason, which must not be empty.
    QCOMPARE(failed.at(0).at(0).toString(), QStringLiteral("missing.dlf"));
    QCOMPARE(failed.at(1).at(0).toString(), QStringLiteral("cut.dlf"));
    for (const QList<QVariant>& failure : std::as_const(failed))
        QVERIFY(!failure.at(1).toString().isEmpty());
}

void TestDataLoggerPresenter::filesWithTimesBeyondTheLoggerAreRefused_data()
{
    QTest::addColumn<QList<TimestampMs>>("times");
    constexpr qint64 Max = std::numeric_limits<qint64>::max();
    QTest::newRow("one sample at int64 max") << QList<TimestampMs>{Max};
    QTest::newRow("one sample at int64 min") << QList<TimestampMs>{std::numeric_limits<qint64>::min()};
    QTest::newRow("span of 1.8e18 ms") << QList<TimestampMs>{-900'000'000'000'000'000, 900'000'000'000'000'000};
    // The times 0 and 100 are fine and only the last one is past the limit by 1, so looking at the
    // first time alone would not be enough.
    QTest::newRow("last sample beyond") << QList<TimestampMs>{0, 100, MaxTimestampMs + 1};
}

// A well-formed file whose times exceed the logger's range is refused on reading, and the log
// shown before stays usable.
void TestDataLoggerPresenter::filesWithTimesBeyondTheLoggerAreRefused()
{
    QFETCH(QList<TimestampMs>, times);
    QTemporaryDir dir;
    const QString path = dir.filePath("hostile.dlf");
    const QList<QList<float>> raw{QList<float>(times.size(), 1.0f)};
    const QList<quint32> ids{X.raw()};
    const int n = int(times.size());
    // Writing accepts such times, which is what lets the test produce the file; the range check
    // belongs to reading.
    QVERIFY(DataLogFile::write(path, {times, raw, ids, 0, n, n}));
    QString error;
    DataLogFile::Content content;
    QVERIFY(!DataLogFile::read(path, 8, content, error));
    QVERIFY2(error.contains("out of range"), qPrintable(error));

    Fixture f;
    f.log(0, 20000);
    f.presenter.set_paused(true);
    f.presenter.setWindow(2000, 3000);
    QVERIFY(!f.presenter.loadFromFile(QUrl::fromLocalFile(path)));
    QCOMPARE(f.logger.sampleCount(), 201);
    QCOMPARE(f.window(), std::make_pair(2000.0, 3000.0));
    // Panning still works on the old log: half the width of 1000 ms moves the window to
    // 2500..3500.
    f.presenter.pan(100);
    QCOMPARE(f.window(), std::make_pair(2500.0, 3500.0));
}

// Extreme window ends, factors and cursor times are clamped, so the arithmetic on them does not
// leave the range of the timestamp type.
void TestDataLoggerPresenter::hostileWindowsStayInRange()
{
    constexpr qint64 Min = std::numeric_limits<qint64>::min();
    constexpr qint64 Max = std::numeric_limits<qint64>::max();
    constexpr double Huge = 1e300;
    Fixture f;
    f.pausedWindow(2000, 3000);
    // Pan and zoom by any factor end inside the logged range.
    for (const double factor : {Huge, -Huge, std::numeric_limits<double>::infinity()}) {
        f.presenter.pan(factor);
        QVERIFY(f.presenter.windowStartTimeMs() >= 0 && f.presenter.windowEndTimeMs() <= 100000);
    }
    f.presenter.zoom(-Huge);
    // Zooming out without limit ends at the whole log.
    QCOMPARE(f.window(), std::make_pair(0.0, 100000.0));

    // The widest window serves every query.
    f.presenter.setWindow(Min, Max);
    // Window ends are held to MaxTimestampMs in both directions, not to the log, so this window is
    // far wider than the data.
    QCOMPARE(f.presenter.windowStartTimeMs(), double(-MaxTimestampMs));
    QCOMPARE(f.presenter.windowEndTimeMs(), double(MaxTimestampMs));
    PlotSeriesData out;
    f.presenter.getTimeSeries(Index0, X.raw(), out);
    // All 1001 samples of the log, two numbers for each.
    QCOMPARE(out.y.size(), 2 * 1001);
    f.presenter.getXYSeries(Index0, X.raw(), Y.raw(), out);
    QCOMPARE(out.x.size(), out.y.size());
    QVERIFY(!out.x.isEmpty());
    f.presenter.setCursorFromTimeValue(Index0, Huge);
    // A cursor after the log takes the last sample, X = 1000; one before it takes the first, X =
    // 0.
    QCOMPARE(f.presenter.getCursorValue(Index0, X.raw()), 1000.0);
    f.presenter.setCursorFromTimeValue(Index0, -Huge);
    QCOMPARE(f.presenter.getCursorValue(Index0, X.raw()), 0.0);
    // No value is compared for these two calls; they only have to return with the widest window
    // set.
    f.presenter.zoom(Huge);
    f.presenter.pan(-Huge);

    // Following the logger clock at the widest time it holds.
    Fixture g;
    g.logger.logValues(0, {{X, QVariant(1.0)}});
    g.logger.logValues(qulonglong(MaxTimestampMs), {{X, QVariant(2.0)}});
    QCoreApplication::processEvents();
    g.presenter.getTimeSeries(Index0, X.raw(), out);
    // Following puts the newest sample first, so the last number belongs to the oldest sample
    // included. It is 2, which means the sample at time 0 is out of the window's reach and only
    // the newest was returned.
    QCOMPARE(out.y.constLast(), 2.0f);
}

void TestDataLoggerPresenter::clearDataLogger()
{
    Fixture f;
    f.log(0, 1000);
    QSignalSpy updated(&f.presenter, &PlotDataSource::updated);
    f.presenter.clearDataLogger();
    QCOMPARE(f.logger.sampleCount(), 0);
    // Exactly one signal: clearing does not announce a window change or new data besides it.
    QCOMPARE(reasons(updated), QList<PlotDataSource::PlotUpdateReason>{PlotDataSource::UPDATE_CLEARED});
}

VIRELOOP_TEST_MAIN_CORE(TestDataLoggerPresenter)
#include "tst_dataloggerpresenter.moc"
