// Log dates under a zone with clock changes: ctest runs this test with
// TZ=Europe/Berlin. A log name's stamp is UTC, so the hour the local clock
// skips in spring is an hour like any other.

#include "TestEnvironment.h"

#include "presenter/logdownload/LogDownloadListModel.h"

#include <QTest>
#include <QTimeZone>

class TestLogDates : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QCOMPARE(QTimeZone::systemTimeZoneId(), QByteArray("Europe/Berlin")); }

    void stampsAroundClockChanges_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("time");
        QTest::addColumn<QString>("date");
        // 02:00 to 03:00 local time does not exist on 30 March 2025.
        QTest::newRow("in the spring gap") << "track-60s-20250330-023000.kvl"
                                           << "4:30AM"
                                           << "Sun 30th March 2025";
        QTest::newRow("just before the change") << "track-60s-20250330-005959.kvl"
                                                << "1:59AM"
                                                << "Sun 30th March 2025";
        // 02:00 to 03:00 local time comes twice on 26 October 2025.
        QTest::newRow("in the autumn overlap") << "track-60s-20251026-013000.kvl"
                                               << "2:30AM"
                                               << "Sun 26th October 2025";
        QTest::newRow("winter") << "track-60s-20250115-120000.kvl"
                                << "1:00PM"
                                << "Wed 15th January 2025";
    }

    void stampsAroundClockChanges()
    {
        QFETCH(QString, name);
        LogDownloadListModel model;
        DeviceLogEntry entry;
        entry.name = name;
        model.setLogs({entry});
        const QHash<int, QByteArray> roles = model.roleNames();
        QTEST(model.data(model.index(0), roles.key("logTime")).toString(), "time");
        QTEST(model.data(model.index(0), roles.key("logDate")).toString(), "date");
    }
};

VIRELOOP_TEST_MAIN_CORE(TestLogDates)
#include "tst_logdates.moc"
