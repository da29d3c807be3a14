// A frame from the local telemetry service travels the whole live value chain
// as the start-up wires it.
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
#include "telemetry.pb.h"

using namespace vireloop::test;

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
        QCOMPARE(filteredOnly.getChannelValue(CoolantId), QVariant(91.5));
        QCOMPARE(events.rowCount(), 1);
        QCOMPARE(events.index(0).data(LiveEventListModel::NameRole).toString(), QStringLiteral("Gear Change"));
        QCOMPARE(values.channelValues()->value(QStringLiteral("id%1").arg(CoolantId)), QVariant(91.5));
        QCOMPARE(list.rowCount(), 0);

        QVERIFY(QMetaObject::invokeMethod(&throttle, "outputTick"));
        QCOMPARE(throttled.count(), 1);
        QCOMPARE(list.rowCount(), 2);
        QCOMPARE(list.index(0).data(LiveDataListModel::NameRole).toString(), QStringLiteral("Coolant Temp"));
        QCOMPARE(list.index(0).data(LiveDataListModel::ValueRole).toString(), QStringLiteral("91.5"));
        QCOMPARE(list.index(1).data(LiveDataListModel::ValueRole).toString(), QStringLiteral("3000"));
    }
};

VIRELOOP_TEST_MAIN_CORE(TstLiveChainEndToEnd)
#include "tst_livechainendtoend.moc"
