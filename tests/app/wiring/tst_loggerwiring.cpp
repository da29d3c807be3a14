// The data logger's place in the start-up wiring: recording after the display
// chain, and status aging that follows the presenter's pause.
#include <QTest>

#include "live/LiveDataMux.h"
#include "LiveTestCatalogue.h"
#include "ManualClock.h"
#include "links/TelemetryClient.h"
#include "TestEnvironment.h"
#include "Wiring.h"
#include "presenter/live/LiveDataListModel.h"
#include "presenter/live/RealtimeChannelData.h"
#include "presenter/datalogger/DataLoggerPresenter.h"
#include "service/datalogger/DataLogger.h"

using namespace vireloop::test;
using Status = RealtimeChannelData::ChannelStatus;

namespace {

// A batch with one entry, in the form that the models' update calls and the client's
// liveValuesReceived signal both take.
QList<std::pair<KorvanId, QVariant>> rpm(double value)
{
    return {{KorvanId(RpmId), value}};
}

// Calls the scan by name, so the test itself sets the moment of aging. If the name does not
// resolve, invokeMethod returns false and QVERIFY records a failure, but it returns from this
// helper only and the caller runs on.
void scan(QObject& aging)
{
    QVERIFY(QMetaObject::invokeMethod(&aging, "scanChannelStatus"));
}

Status listStatus(const LiveDataListModel& list)
{
    return list.index(0).data(LiveDataListModel::StatusRole).value<Status>();
}

} // namespace

class TstLoggerWiring : public QObject
{
    Q_OBJECT

    ChannelManager m_catalogue;

private slots:
    void initTestCase() { QVERIFY(loadLiveTestCatalogue(m_catalogue)); }

    void pauseStopsStatusAging_data()
    {
        QTest::addColumn<bool>("pausedBeforeWiring");
        QTest::newRow("paused at run time") << false;
        QTest::newRow("paused before the wiring") << true;
    }

    // After the resume the clock moves by 1000, where the values are still active, and by 600
    // more, where they are stale. So aging counts from the resume, with a limit between 1000 and
    // 1600; counted from the update, 7000 would have passed at the first of these checks.
    void pauseStopsStatusAging()
    {
        QFETCH(bool, pausedBeforeWiring);
        // Declared before the models, which get its address, so that it is destroyed after them.
        ManualClock clock;
        DataLogger logger(&m_catalogue);
        DataLoggerPresenter presenter(&logger, &m_catalogue);
        LiveDataListModel list(&m_catalogue, nullptr, &clock);
        RealtimeChannelData shown(&m_catalogue, nullptr, &clock);
        RealtimeChannelData filtered(&m_catalogue, nullptr, &clock);
        if (pausedBeforeWiring)
            presenter.set_paused(true);
        wiring::connectStatusAgingPause(presenter, list, shown, filtered);

        list.updateValues(1, rpm(1000));
        shown.realtimeChannelValuesUpdate(1, rpm(1000));
        filtered.realtimeChannelValuesUpdate(1, rpm(1000));
        // In the second row the presenter has been paused since before the connections were made,
        // so there this call only repeats the state.
        presenter.set_paused(true);

        // Far past the time-out while paused, then a short while after the resume.
        clock.advance(6000);
        for (QObject* aging : std::initializer_list<QObject*>{&list, &shown, &filtered})
            scan(*aging);
        QCOMPARE(shown.channelStatus(RpmId), Status::Active);
        QCOMPARE(filtered.channelStatus(RpmId), Status::Active);
        QCOMPARE(listStatus(list), Status::Active);

        presenter.set_paused(false);
        clock.advance(1000);
        for (QObject* aging : std::initializer_list<QObject*>{&list, &shown, &filtered})
            scan(*aging);
        QCOMPARE(shown.channelStatus(RpmId), Status::Active);
        QCOMPARE(listStatus(list), Status::Active);

        clock.advance(600);
        for (QObject* aging : std::initializer_list<QObject*>{&list, &shown, &filtered})
            scan(*aging);
        QCOMPARE(shown.channelStatus(RpmId), Status::Stale);
        QCOMPARE(filtered.channelStatus(RpmId), Status::Stale);
        QCOMPARE(listStatus(list), Status::Stale);
    }

    // A received batch reaches the display chain (connected first, as main
    // does) before the logger records it.
    void loggerRecordsAfterTheDisplayChain()
    {
        TelemetryClient client;
        DataLogger logger(&m_catalogue);
        LiveDataMux mux;
        QList<int> samplesSeen;
        const auto probe = [&] { samplesSeen << logger.sampleCount(); };
        // The same probe is connected on either side of the logger. Qt calls slots in the order of
        // their connection, so the first call sees the count before recording and the second the
        // count after it: 0, then 1.
        QObject::connect(&client, &TelemetryClient::liveValuesReceived, &client, probe);
        wiring::connectDataLogger(client, logger, mux);
        QObject::connect(&client, &TelemetryClient::liveValuesReceived, &client, probe);
        emit client.liveValuesReceived(10, rpm(1200));
        QCOMPARE(samplesSeen, (QList<int>{0, 1}));
    }
};

VIRELOOP_TEST_MAIN(TstLoggerWiring)
#include "tst_loggerwiring.moc"
