// A frame from the local telemetry service travels the whole live value chain
// as the start-up wires it.
#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include "live/LiveDataFilter.h"
#include "live/LiveDataMux.h"
#include "live/LiveDataThrottle.h"
#include "ManualClock.h"
#include "links/TelemetryClient.h"
#include "TelemetryFrame.h"
#include "TelemetryService.h"
#include "TestEnvironment.h"
#include "Wiring.h"
#include "LiveTestCatalogue.h"
#include "presenter/live/LiveDataListModel.h"
#include "presenter/live/LiveEventListModel.h"
#include "presenter/live/LiveValueDispatcher.h"
#include "presenter/live/RealtimeChannelData.h"
#include "presenter/live/RealtimeChannelValuesModel.h"
#include "service/datalogger/DataLogger.h"
#include "telemetry.pb.h"

using namespace vireloop::test;

namespace {

// Sends frames of one coolant value each from a telemetry service that
// stamps them, as a service does, from its own start.
bool streamFrom(sim::TelemetryService& service, TelemetryClient& client, ManualClock& clock, int frames,
                double firstValue)
{
    client.set_host(service.host());
    client.set_username(service.options().user);
    client.set_password(service.options().password);
    QSignalSpy connected(&client, &TelemetryClient::connectedChanged);
    client.loginAndConnect();
    // connectedChanged also fires when a connection is lost, as the restart test below relies on,
    // so connected() is asked after the wait.
    if (!connected.wait(30000) || !client.connected())
        return false;
    QSignalSpy received(&client, &TelemetryClient::liveValuesReceived);
    for (int i = 0; i < frames; ++i) {
        api::TelemetryContent content;
        // Each call starts its stamps at 0 again in steps of 100 ms, so a second call looks like a
        // restarted service. Frame 20 carries the stamp 2000 and the value firstValue + 20.
        content.set_timestampms(quint64(i) * 100);
        auto* update = content.add_channels();
        update->set_channel_id(CoolantId);
        update->set_value(firstValue + i);
        service.sendFrame(sim::encodeTelemetryFrame(content, false));
        // Waiting for each frame before the clock moves ties the two time scales together: frame i
        // arrives when the clock stands i * 100 ms after the first send.
        if (!received.wait(30000))
            return false;
        // The clock also moves after the last frame, so on return it is 100 ms past that frame's
        // arrival. A caller that measures a gap from the last frame has to take these 100 ms off.
        clock.advance(100);
    }
    return true;
}

} // namespace

class TstLiveChainEndToEnd : public QObject
{
    Q_OBJECT

private slots:
    void frameReachesStoreAtOnceAndListAtTheNextTick()
    {
        ChannelManager catalogue;
        QVERIFY(loadLiveTestCatalogue(catalogue));
        ManualClock clock;

        LiveValueDispatcher dispatcher;
        LiveDataListModel list(&catalogue, nullptr, &clock);
        LiveEventListModel events(&catalogue, &clock);
        RealtimeChannelData shown(&catalogue, nullptr, &clock);
        // This store is wired to the input half of the chain, shown to the display half. Both must
        // have the values before the tick, so neither may hang behind the throttle.
        RealtimeChannelData filteredOnly(&catalogue, nullptr, &clock);
        TelemetryClient client;
        LiveDataFilter filter(&catalogue, &clock);
        LiveDataMux mux;
        LiveDataThrottle throttle;
        // The test ticks the throttle itself: a tick due while the frame is
        // read would otherwise reach the list before the test looks.
        auto* tickTimer = throttle.findChild<QTimer*>();
        QVERIFY(tickTimer);
        tickTimer->stop();

        RealtimeChannelValuesModel values(&shown);
        wiring::connectLiveChainInput(client, {dispatcher, filter, mux, events, filteredOnly});
        wiring::connectLiveChainDisplay(mux, throttle, list, shown);
        wiring::connectLiveValueMap(shown, values);

        sim::TelemetryService::Options options;
        options.rate = 0; // only the frames this test sends
        sim::TelemetryService service(options);
        QVERIFY2(service.listen(), qPrintable(service.errorString()));
        client.set_host(service.host());
        client.set_username(options.user);
        client.set_password(options.password);
        QSignalSpy connected(&client, &TelemetryClient::connectedChanged);
        client.loginAndConnect();
        QVERIFY(connected.wait(30000));
        QVERIFY(client.connected());

        api::TelemetryContent content;
        content.set_timestampms(4242);
        for (const auto& [id, value] : {std::pair{RpmId, 3000.0}, {GearEventId, 1.0}, {CoolantId, 91.5}}) {
            auto* update = content.add_channels();
            update->set_channel_id(id);
            update->set_value(value);
        }
        QSignalSpy stored(&shown, &RealtimeChannelData::realtimeChannelValuesChanged);
        QSignalSpy throttled(&throttle, &LiveDataThrottle::outputValues);
        service.sendFrame(sim::encodeTelemetryFrame(content, true));
        QVERIFY(stored.wait(30000));

        // The store has the values at once; the list waits for the tick.
        QCOMPARE(stored.at(0).at(0).toULongLong(), 4242ull);
        QCOMPARE(shown.getChannelValue(RpmId), QVariant(3000.0));
        // The exact 3000 and 91.5 can be expected here because a channel's first sample seeds the
        // low-pass filter and passes unchanged.
        QCOMPARE(filteredOnly.getChannelValue(CoolantId), QVariant(91.5));
        QCOMPARE(events.rowCount(), 1);
        QCOMPARE(events.index(0).data(LiveEventListModel::NameRole).toString(), QStringLiteral("Gear Change"));
        QCOMPARE(values.channelValues()->value(QStringLiteral("id%1").arg(CoolantId)), QVariant(91.5));
        QCOMPARE(list.rowCount(), 0);

        // The tick is called by name through the meta-object, which works whatever the slot's
        // access is. invokeMethod returns false if there is no such method, hence the check.
        QVERIFY(QMetaObject::invokeMethod(&throttle, "outputTick"));
        QCOMPARE(throttled.count(), 1);
        QCOMPARE(list.rowCount(), 2);
        // Coolant was sent last yet stands in row 0, so the row order is not the order within the
        // frame.
        QCOMPARE(list.index(0).data(LiveDataListModel::NameRole).toString(), QStringLiteral("Coolant Temp"));
        QCOMPARE(list.index(0).data(LiveDataListModel::ValueRole).toString(), QStringLiteral("91.5"));
        QCOMPARE(list.index(1).data(LiveDataListModel::ValueRole).toString(), QStringLiteral("3000"));
    }

    // A peer that names ever new channels: the chain takes the first
    // MaxChannels of them, says so once, and known channels keep updating.
    void floodOfNewIdsIsBounded()
    {
        ChannelManager catalogue;
        QVERIFY(loadLiveTestCatalogue(catalogue));
        ManualClock clock;
        LiveValueDispatcher dispatcher;
        LiveDataListModel list(&catalogue, nullptr, &clock);
        // Checks the model's signals and indexes as it changes and reports a broken rule as a test
        // failure, which matters while rows are added in bulk.
        QAbstractItemModelTester tester(&list, QAbstractItemModelTester::FailureReportingMode::QtTest);
        LiveEventListModel events(&catalogue, &clock);
        RealtimeChannelData shown(&catalogue, nullptr, &clock);
        RealtimeChannelData filteredOnly(&catalogue, nullptr, &clock);
        TelemetryClient client;
        LiveDataFilter filter(&catalogue, &clock);
        LiveDataMux mux;
        LiveDataThrottle throttle;
        throttle.findChild<QTimer*>()->stop();
        wiring::connectLiveChainInput(client, {dispatcher, filter, mux, events, filteredOnly});
        wiring::connectLiveChainDisplay(mux, throttle, list, shown);

        sim::TelemetryService::Options options;
        options.rate = 0;
        sim::TelemetryService service(options);
        QVERIFY2(service.listen(), qPrintable(service.errorString()));
        // The coolant channel is made known before the flood, so it takes one of the MaxChannels
        // places. The checks at the end of the test depend on this.
        QVERIFY(streamFrom(service, client, clock, 1, 80.0));
        QVERIFY(QMetaObject::invokeMethod(&throttle, "outputTick"));
        QCOMPARE(list.rowCount(), 1);

        // The expected warning must be registered before it is logged, with its exact text. The
        // test fails if it does not come.
        QTest::ignoreMessage(QtWarningMsg,
                             qPrintable(QStringLiteral("Live values: more than %1 channels; values of further "
                                                       "channels are dropped")
                                            .arg(LiveValueDispatcher::MaxChannels)));
        QSignalSpy received(&client, &TelemetryClient::liveValuesReceived);
        constexpr int Frames = 3;
        // Three frames of 1500 offer 4500 new ids, 4501 with coolant. The checks below need this
        // total to exceed MaxChannels, so a larger bound needs more ids here.
        constexpr int IdsPerFrame = 1500;
        for (int frame = 0; frame < Frames; ++frame) {
            api::TelemetryContent content;
            content.set_timestampms(1000 + quint64(frame));
            for (int k = 0; k < IdsPerFrame; ++k) {
                auto* update = content.add_channels();
                update->set_channel_id(0x00800000u + quint32(frame * IdsPerFrame + k));
                update->set_value(k);
            }
            service.sendFrame(sim::encodeTelemetryFrame(content, true));
            QVERIFY(received.wait(30000));
            QVERIFY(QMetaObject::invokeMethod(&throttle, "outputTick"));
        }
        QCOMPARE(list.rowCount(), LiveValueDispatcher::MaxChannels);
        // Offset 1500 is the first id of the second frame, where k is 0, so its value is 0.0. A
        // stored 0.0 is a valid QVariant, unlike the one a dropped channel gives below.
        QCOMPARE(shown.getChannelValue(0x00800000u + IdsPerFrame), QVariant(0.0));
        // The coolant channel came first; the first id past the bound is dropped.
        QVERIFY(!shown.getChannelValue(0x00800000u + LiveValueDispatcher::MaxChannels - 1).isValid());

        api::TelemetryContent coolant;
        coolant.set_timestampms(2000);
        auto* update = coolant.add_channels();
        update->set_channel_id(CoolantId);
        update->set_value(95.0);
        service.sendFrame(sim::encodeTelemetryFrame(coolant, false));
        QVERIFY(received.wait(30000));
        QVERIFY(QMetaObject::invokeMethod(&throttle, "outputTick"));
        QCOMPARE(list.rowCount(), LiveValueDispatcher::MaxChannels);
        // The first coolant value was 80.0, so anything above it shows that the update got through
        // with the bound already reached.
        QVERIFY(shown.getChannelValue(CoolantId).toDouble() > 80.0);
    }

    void serviceRestartKeepsLoggedTimesAscending()
    {
        ChannelManager catalogue;
        QVERIFY(loadLiveTestCatalogue(catalogue));
        ManualClock clock;
        TelemetryClient client;
        LiveDataMux mux;
        DataLogger logger(&catalogue);
        // The manual clock is set before any sample is logged, so the gap is measured by
        // clock.advance() and not by real waiting.
        logger.setClock(&clock);
        wiring::connectDataLogger(client, logger, mux);
        wiring::connectLoggerTimeBase(client, logger);

        sim::TelemetryService::Options options;
        options.rate = 0;
        {
            sim::TelemetryService first(options);
            QVERIFY2(first.listen(), qPrintable(first.errorString()));
            QVERIFY(streamFrom(first, client, clock, 21, 100)); // stamps 0 .. 2000
            QSignalSpy disconnected(&client, &TelemetryClient::connectedChanged);
            first.closeSubscribers();
            QVERIFY(disconnected.wait(30000));
        }
        QCOMPARE(logger.newestRecordedData(), 2000);
        // The service is away for three seconds, then starts again at 0; the
        // new connection starts the logger's new time base.
        clock.advance(3000 - 100);
        // The clock stood at 2100 after 21 frames and is now at 2100 + 2900 = 5000, counted from
        // its start. The second service's stamp 0 therefore has to be logged as 5000.
        sim::TelemetryService second(options);
        QVERIFY2(second.listen(), qPrintable(second.errorString()));
        QVERIFY(streamFrom(second, client, clock, 11, 500)); // stamps 0 .. 1000 again

        // The logger clock runs on through the gap.
        QCOMPARE(logger.sampleCount(), 32);
        // The 32 samples are the 21 before and the 11 after the restart; with the oldest still at
        // 0, none was overwritten.
        QCOMPARE(logger.oldestRecordedData(), 0);
        QCOMPARE(logger.newestRecordedData(), 2000 + 3000 + 1000);

        // The window after the restart holds the new samples only, in time order.
        QList<float> out;
        logger.getSeriesInWindow(KorvanId(CoolantId), 5000, 6000, 0, out, true);
        QList<float> expected;
        // The series alternates time and value, with times relative to the window's end at 6000.
        // For i = 3 the sample logged at 5300 gives -700 and 503.
        for (int i = 0; i <= 10; ++i)
            expected << float(i * 100 - 1000) << float(500 + i);
        QCOMPARE(out, expected);

        // The whole ring reads back oldest first with ascending times.
        logger.getSeriesInWindow(KorvanId(CoolantId), 0, 6000, 0, out, true);
        QCOMPARE(out.size(), 2 * 32);
        // Times sit at the even indexes, so k starts at the second time and compares it with the
        // one two places back. Equal times fail as well.
        for (qsizetype k = 2; k < out.size(); k += 2)
            QVERIFY2(out.at(k - 2) < out.at(k), qPrintable(QString::number(k / 2)));
        // Sample 20 is the last before the restart, 100 + 20, and sample 21 the first after it.
        QCOMPARE(out.at(2 * 20 + 1), 120.0f);
        QCOMPARE(out.at(2 * 21 + 1), 500.0f);

        // This call gives values without times, newest first: 11 entries for the samples from 5000
        // to 6000, with 510 at the front.
        logger.getRecentSeries(KorvanId(CoolantId), 6000, 1000, out, false);
        QCOMPARE(out.size(), 11);
        QCOMPARE(out.constFirst(), 510.0f);
        QCOMPARE(out.constLast(), 500.0f);
        // Time 1000 is sample 10 of the first run and 5200 is sample 2 of the second, although the
        // second service stamped that one 200.
        QCOMPARE(logger.getValueAtTime(KorvanId(CoolantId), 1000), 110.0);
        QCOMPARE(logger.getValueAtTime(KorvanId(CoolantId), 5200), 502.0);
    }
};

VIRELOOP_TEST_MAIN_CORE(TstLiveChainEndToEnd)
#include "tst_livechainendtoend.moc"
