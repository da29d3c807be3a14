/*
 * Tests the steps of the live value chain one at a time, without a connection: splitting a batch
 * into events and values, low-pass filtering, choosing between two inputs, and merging batches for
 * a slower output. Batches go in through the input methods and come back through signal spies,
 * whose arguments are unpacked for comparison. Filter results are checked against the formula
 * recomputed in the test. Time is passed in as a number or moved on a manual clock, and the
 * throttle is ticked by hand.
 */
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <cmath>
#include <limits>

#include "LiveTestCatalogue.h"
#include "live/LiveDataFilter.h"
#include "live/LiveDataMux.h"
#include "live/LiveDataThrottle.h"
#include "ManualClock.h"
#include "TestEnvironment.h"
#include "presenter/live/LiveValueDispatcher.h"
#include "service/ChannelFilter.h"
#include "core/LiveValueBatch.h"

namespace {

// Events and values share one id space. This bit in the raw id marks an event, so EventBit | 2 and
// 2 are different ids.
constexpr KorvanId::Raw EventBit = 1u << 29;
constexpr KorvanId::Raw StringBit = 1u << 30;

LiveValue pair(KorvanId::Raw id, const QVariant& value)
{
    return {KorvanId(id), value};
}

// The batch a signal spy recorded, as (raw id, value) for readable comparisons.
QList<std::pair<KorvanId::Raw, QVariant>> rawBatch(const QList<QVariant>& signalArguments)
{
    QList<std::pair<KorvanId::Raw, QVariant>> out;
    // Argument 0 of the recorded signals is the time stamp, argument 1 the batch, which comes out
    // of its QVariant as a LiveValueList.
    for (const auto& [id, value] : signalArguments.at(1).value<LiveValueList>())
        out.append({id.raw(), value});
    return out;
}

void tick(LiveDataThrottle& throttle)
{
    // A failing QVERIFY returns from this helper only; the calling test is marked as failed but
    // runs on.
    QVERIFY(QMetaObject::invokeMethod(&throttle, "outputTick"));
}

} // namespace

class TstLiveValueChain : public QObject
{
    Q_OBJECT

private slots:
    void dispatcherSendsEventsFirst()
    {
        LiveValueDispatcher dispatcher;
        // Two spies cannot tell which signal came first, so the lambdas below note the order in
        // one shared list.
        QList<QString> order;
        QSignalSpy events(&dispatcher, &LiveValueDispatcher::liveEventsRecieved);
        QSignalSpy values(&dispatcher, &LiveValueDispatcher::liveDataValuesRecieved);
        connect(&dispatcher, &LiveValueDispatcher::liveEventsRecieved, this,
                [&] { order << QStringLiteral("events"); });
        connect(&dispatcher, &LiveValueDispatcher::liveDataValuesRecieved, this,
                [&] { order << QStringLiteral("values"); });

        // Of ids 1 to 5 the events 2 and 4 go into one signal and 1, 3 and 5 into the other. Both
        // keep the order of the batch and its stamp 77.
        dispatcher.updateLiveValues(
            77, {pair(1, 1.0), pair(EventBit | 2, 0), pair(3, 3.0), pair(EventBit | 4, 0), pair(5, 5.0)});
        QCOMPARE(order, (QList<QString>{QStringLiteral("events"), QStringLiteral("values")}));
        QCOMPARE(events.at(0).at(0).toULongLong(), 77ull);
        QCOMPARE(values.at(0).at(0).toULongLong(), 77ull);
        QCOMPARE(rawBatch(events.at(0)),
                 (QList<std::pair<KorvanId::Raw, QVariant>>{{EventBit | 2, 0}, {EventBit | 4, 0}}));
        QCOMPARE(rawBatch(values.at(0)), (QList<std::pair<KorvanId::Raw, QVariant>>{{1, 1.0}, {3, 3.0}, {5, 5.0}}));

        // One kind emits one signal; nothing emits nothing.
        dispatcher.updateLiveValues(1, {pair(EventBit | 9, 0)});
        dispatcher.updateLiveValues(2, {pair(9, 1.0)});
        dispatcher.updateLiveValues(3, {});
        QCOMPARE(events.count(), 2);
        QCOMPARE(values.count(), 2);
        // Bit 29 alone decides: the string bit does not make a value an event.
        dispatcher.updateLiveValues(4, {pair(StringBit | 9, QStringLiteral("x"))});
        QCOMPARE(values.count(), 3);
    }

    void filterStepFollowsTheLowPassFormula()
    {
        ChannelFilter filter;
        const KorvanId id(16777316);
        const double rc = 0.1; // seconds
        const quint64 t0 = 1'000'000;

        // The first sample seeds the state, then a step from 10 to 20 every 100 ms.
        QCOMPARE(filter.filter(id, t0, 10.0, rc), 10.0);
        double expected = 10.0;
        for (int i = 1; i <= 5; ++i) {
            // dt is in milliseconds and rc in seconds, hence the factor 1000. With 100 ms and rc
            // 0.1 alpha is 0.5, so the results run 15, 17.5, 18.75 and on towards 20.
            const double dt = 100.0;
            const double alpha = dt / (rc * 1000.0 + dt);
            expected = (1.0 - alpha) * expected + alpha * 20.0;
            QCOMPARE(filter.filter(id, t0 + 100u * quint64(i), 20.0, rc), expected);
        }
        // A second id has its own state: it seeds with 10 although the first channel already
        // stands at 19.6875.
        QCOMPARE(filter.filter(KorvanId(2), t0, 10.0, rc), 10.0);
        QCOMPARE(filter.filter(KorvanId(2), t0 + 100, 20.0, rc), 15.0);
    }

    void filterEdgeCases()
    {
        ChannelFilter filter;
        const KorvanId id(7);
        const double nan = std::numeric_limits<double>::quiet_NaN();
        QCOMPARE(filter.filter(id, 1000, 10.0, 0.1), 10.0);
        // NaN passes as NaN and leaves the state as it was.
        QVERIFY(std::isnan(filter.filter(id, 1050, nan, 0.1)));
        QVERIFY(std::isinf(filter.filter(id, 1060, std::numeric_limits<double>::infinity(), 0.1)));
        // The step is measured from the last finite sample at 1000: dt 100, alpha 0.5, result 15.
        // Had the infinite value at 1060 moved the time, dt would be 40 and the result about
        // 12.86.
        QCOMPARE(filter.filter(id, 1100, 20.0, 0.1), 15.0);
        // The same time twice: alpha 1, the raw value passes.
        QCOMPARE(filter.filter(id, 1100, 30.0, 0.1), 30.0);
        // RC 0 and NaN RC pass every sample unchanged.
        QCOMPARE(filter.filter(id, 1200, 40.0, 0.0), 40.0);
        QCOMPARE(filter.filter(id, 1300, 50.0, nan), 50.0);
        // A clock that went backwards gives a huge dt: the new value nearly passes.
        QVERIFY(std::abs(filter.filter(id, 1250, 60.0, 0.1) - 60.0) < 1e-9);
        // Cleared, every channel starts again: its next value passes unfiltered.
        filter.clear();
        // Without the clear, the state of nearly 60 at 1250 would pull this value up to about 30.
        QCOMPARE(filter.filter(id, 1350, 0.0, 0.1), 0.0);
        QCOMPARE(filter.filter(id, 1450, 10.0, 0.1), 5.0);
    }

    // Batches whose layout changes (ids moved, added, repeated, non-finite)
    // filter exactly as id by id.
    void filterInBatchFollowsAChangingLayout()
    {
        const double nan = std::numeric_limits<double>::quiet_NaN();
        // The position in the batch is passed along with the id, and these layouts make the two
        // disagree: ids 1 and 2 swap, id 1 repeats, id 5 moves from position 4 to 0 with an empty
        // batch in between.
        const QList<QList<std::pair<KorvanId::Raw, double>>> batches{
            {{1, 10}, {2, 20}, {3, 30}},
            {{1, 11}, {2, 21}, {3, 31}},
            {{2, 22}, {1, 12}, {3, 32}},
            {{1, 13}, {1, 14}, {4, 40}, {2, 23}},
            {{1, nan}, {2, 24}},
            {{1, 15}, {2, 25}, {3, 33}, {4, 41}, {5, 50}},
            {},
            {{5, 51}},
        };
        ChannelFilter byBatch;
        ChannelFilter byId;
        quint64 now = 1000;
        for (int round = 0; round < 2; ++round) {
            for (const auto& values : batches) {
                // Time moves once per batch, so samples of one batch share a time. Id 3 is missing
                // from the fourth and fifth batch, so its dt in the sixth is 120, not 40.
                now += 40;
                for (qsizetype p = 0; p < values.size(); ++p) {
                    const KorvanId id(values.at(p).first);
                    const double v = values.at(p).second;
                    const double expected = byId.filter(id, now, v, 0.2);
                    const double got = byBatch.filterInBatch(p, id, now, v, 0.2);
                    // Compared with == and not with QCOMPARE, which lets doubles differ slightly:
                    // both paths must give the same number. NaN equals nothing, so two NaNs need
                    // their own check.
                    QVERIFY2(got == expected || (std::isnan(got) && std::isnan(expected)),
                             qPrintable(QStringLiteral("round %1 id %2").arg(round).arg(id.raw())));
                }
            }
            // A cleared filter forgets the layout with the states.
            byBatch.clear();
            byId.clear();
        }
    }

    void liveDataFilterStepAgainstTheFormula()
    {
        ChannelManager catalogue;
        QVERIFY(vireloop::test::loadLiveTestCatalogue(catalogue));
        const KorvanId rpm(vireloop::test::RpmId); // cut-off 1 Hz
        const double rc = catalogue.lowpassTimeConstant(rpm);
        QCOMPARE(rc, 1.0 / 6.283185307179586);

        vireloop::test::ManualClock clock;
        LiveDataFilter filter(&catalogue, &clock);
        QSignalSpy out(&filter, &LiveDataFilter::outputValues);
        // Sends rpm, a text and coolant in one batch and takes the recorded signal off the spy, so
        // the next call finds only its own result.
        const auto sendStep = [&](double value) {
            filter.inputValues(9,
                               {pair(rpm.raw(), value), pair(StringBit | 5, QStringLiteral("txt")),
                                pair(vireloop::test::CoolantId, value)});
            return out.takeLast();
        };

        QCOMPARE(rawBatch(sendStep(0.0)).at(0).second.toDouble(), 0.0);
        double expected = 0.0;
        for (int i = 0; i < 20; ++i) {
            clock.advance(50);
            const QList<QVariant> args = sendStep(100.0);
            // rc is about 0.159 s, so alpha is about 0.239. The first step gives about 23.9, and
            // after twenty steps some 0.4 of the 100 is left to go.
            const double alpha = 50.0 / (rc * 1000.0 + 50.0);
            expected = (1.0 - alpha) * expected + alpha * 100.0;
            const auto batch = rawBatch(args);
            // The stamp 9 is the same on each call while the filtered value moves, so dt comes
            // from the clock and the stamp is only handed through.
            QCOMPARE(args.at(0).toULongLong(), 9ull);
            QCOMPARE(batch.at(0).second.toDouble(), expected);
            QCOMPARE(batch.at(1).second, QVariant(QStringLiteral("txt"))); // string channel untouched
            QCOMPARE(batch.at(2).second.toDouble(), 100.0); // no cut-off: unchanged
        }
        QVERIFY(expected > 99.0); // a second after the step it has settled

        // A value that is not a number counts as 0.0; NaN is passed on as it is.
        clock.advance(50);
        filter.inputValues(
            1,
            {pair(vireloop::test::CoolantId, QVariant()), pair(rpm.raw(), std::numeric_limits<double>::quiet_NaN())});
        const auto batch = rawBatch(out.takeLast());
        QCOMPARE(batch.at(0).second, QVariant(0.0));
        QVERIFY(std::isnan(batch.at(1).second.toDouble()));
    }

    // A changed cut-off applies from the next value on, without a reload.
    void liveDataFilterFollowsALowpassChangeAtOnce()
    {
        ChannelManager catalogue;
        QVERIFY(vireloop::test::loadLiveTestCatalogue(catalogue));
        const KorvanId rpm(vireloop::test::RpmId); // cut-off 1 Hz
        vireloop::test::ManualClock clock;
        LiveDataFilter filter(&catalogue, &clock);
        QSignalSpy out(&filter, &LiveDataFilter::outputValues);
        // The expected value is carried through the cut-off changes, so a filter that started
        // afresh on a change would fail here.
        double expected = 0.0;
        const auto step = [&](double hz) {
            clock.advance(50);
            filter.inputValues(1, {pair(rpm.raw(), 100.0)});
            const double rc = hz == 0.0 ? 0.0 : 1.0 / (6.283185307179586 * hz);
            const double alpha = rc == 0.0 ? 1.0 : 50.0 / (rc * 1000.0 + 50.0);
            expected = (1.0 - alpha) * expected + alpha * 100.0;
            return rawBatch(out.takeLast()).at(0).second.toDouble();
        };
        filter.inputValues(1, {pair(rpm.raw(), 0.0)});
        // step() updates expected as it runs; QCOMPARE takes it by reference and so reads the new
        // value.
        QCOMPARE(step(1.0), expected);
        // At 10 Hz alpha rises from about 0.239 to 0.759, so a cut-off applied one value late
        // would show at once.
        catalogue.overrideLowpassFilterHz(rpm.baseId(), 10.0);
        QCOMPARE(step(10.0), expected);
        catalogue.clearLowpassFilterHz(rpm.baseId());
        QCOMPARE(step(1.0), expected);
        catalogue.overrideLowpassFilterHz(rpm.baseId(), 4.0);
        QCOMPARE(step(4.0), expected);
        catalogue.resetAllFilters();
        QCOMPARE(step(1.0), expected);
    }

    void muxFollowsPrimaryInput()
    {
        LiveDataMux mux;
        QSignalSpy out(&mux, &LiveDataMux::outputValues);
        QSignalSpy changed(&mux, &LiveDataMux::primaryInputChanged);
        // The mux starts on the primary input, so the secondary batch with stamp 2 below is
        // dropped, not kept for later.
        QVERIFY(mux.primaryInput());

        mux.inputValuesPrimary(1, {pair(1, 1.0)});
        mux.inputValuesSecondary(2, {pair(1, 2.0)});
        QCOMPARE(out.count(), 1);
        QCOMPARE(out.at(0).at(0).toULongLong(), 1ull);

        QVERIFY(mux.set_primaryInput(false));
        QVERIFY(!mux.set_primaryInput(false));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(out.count(), 1); // switching replays nothing
        mux.inputValuesPrimary(3, {pair(1, 3.0)});
        mux.inputValuesSecondary(4, {pair(1, 4.0)});
        QCOMPARE(out.count(), 2);
        QCOMPARE(out.at(1).at(0).toULongLong(), 4ull);
        QCOMPARE(rawBatch(out.at(1)), (QList<std::pair<KorvanId::Raw, QVariant>>{{1, 4.0}}));

        // Events the logger replays at the cursor are no values.
        mux.inputValuesSecondary(5, {pair(EventBit | 2, 1.0), pair(3, 5.0), pair(EventBit | 4, 1.0)});
        QCOMPARE(out.count(), 3);
        QCOMPARE(rawBatch(out.at(2)), (QList<std::pair<KorvanId::Raw, QVariant>>{{3, 5.0}}));
    }

    // Qt Test runs throttleMerges once for each row made here. The column names and types must
    // match the QFETCH lines there.
    void throttleMerges_data()
    {
        using Batch = QList<std::pair<KorvanId::Raw, QVariant>>;
        QTest::addColumn<QList<Batch>>("pending");
        QTest::addColumn<Batch>("expected");

        QTest::newRow("latest value wins, older ids follow")
            << QList<Batch>{{{1, 10}, {2, 20}}, {{1, 11}}} << Batch{{1, 11}, {2, 20}};
        QTest::newRow("repeats inside the newest batch stay")
            << QList<Batch>{{{3, 1}, {3, 2}}} << Batch{{3, 1}, {3, 2}};
        QTest::newRow("an older batch's first repeat is taken")
            << QList<Batch>{{{3, 1}, {3, 2}}, {{4, 5}}} << Batch{{4, 5}, {3, 1}};
        // From the newest batch back: 2 with the value 4, then 3, then 6 because 2 is already
        // taken, then 1 and 5.
        QTest::newRow("newer batches before older ones")
            << QList<Batch>{{{1, 1}, {5, 1}}, {{2, 2}, {6, 2}}, {{3, 3}}, {{2, 4}}}
            << Batch{{2, 4}, {3, 3}, {6, 2}, {1, 1}, {5, 1}};
        // The empty batch still counts for the stamp: the test expects 101, that of the last
        // input, not 100.
        QTest::newRow("empty newest batch") << QList<Batch>{{{1, 1}}, {}} << Batch{{1, 1}};
    }

    void throttleMerges()
    {
        using Batch = QList<std::pair<KorvanId::Raw, QVariant>>;
        QFETCH(QList<Batch>, pending);
        QFETCH(Batch, expected);

        LiveDataThrottle throttle;
        QSignalSpy out(&throttle, &LiveDataThrottle::outputValues);
        qulonglong stamp = 100;
        for (const Batch& batch : pending) {
            LiveValueList list;
            for (const auto& [raw, value] : batch)
                list.append(pair(raw, value));
            throttle.inputValues(stamp++, list);
        }
        // No event loop runs in this test, so the throttle's own timer cannot fire between the
        // calls and need not be stopped.
        QCOMPARE(out.count(), 0); // nothing before the tick
        tick(throttle);
        QCOMPARE(out.count(), 1);
        QCOMPARE(out.at(0).at(0).toULongLong(), stamp - 1);
        QCOMPARE(rawBatch(out.at(0)), expected);

        // The pending list is emptied; an idle tick emits nothing.
        tick(throttle);
        QCOMPARE(out.count(), 1);
    }

    void throttleRate_data()
    {
        // The interval is 1000 / rate in whole milliseconds, so 3 Hz gives 333 and 1000 Hz gives
        // 1; a higher rate would truncate to 0. Rows that are not accepted keep the default of 25
        // Hz, 40 ms.
        QTest::addColumn<int>("rate");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<int>("intervalMs");

        QTest::newRow("50 Hz") << 50 << true << 20;
        QTest::newRow("3 Hz truncates") << 3 << true << 333;
        QTest::newRow("1000 Hz") << 1000 << true << 1;
        QTest::newRow("1 Hz") << 1 << true << 1000;
        QTest::newRow("same as now") << 25 << false << 40;
        QTest::newRow("0 refused") << 0 << false << 40;
        QTest::newRow("negative refused") << -5 << false << 40;
        QTest::newRow("above 1000 refused") << 1001 << false << 40;
    }

    void throttleRate()
    {
        QFETCH(int, rate);
        QFETCH(bool, accepted);
        QFETCH(int, intervalMs);

        LiveDataThrottle throttle;
        auto* timer = throttle.findChild<QTimer*>();
        QVERIFY(timer);
        QVERIFY(timer->isActive());
        QCOMPARE(throttle.outputRateHz(), 25);
        QCOMPARE(timer->interval(), 40);

        QSignalSpy changed(&throttle, &LiveDataThrottle::outputRateHzChanged);
        QCOMPARE(throttle.set_outputRateHz(rate), accepted);
        QCOMPARE(changed.count(), accepted ? 1 : 0);
        QCOMPARE(throttle.outputRateHz(), accepted ? rate : 25);
        QCOMPARE(timer->interval(), intervalMs);
        // A change of rate must leave the timer running, or pending batches would wait for a tick
        // that does not come.
        QVERIFY(timer->isActive());
    }
};

VIRELOOP_TEST_MAIN_CORE(TstLiveValueChain)
#include "tst_livevaluechain.moc"
