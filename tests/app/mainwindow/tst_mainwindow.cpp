// The main window as the start-up builds it, used the way a person does:
// connect from the File menu to the local telemetry service and watch the
// values arrive in the live data drawer.
#include <QAbstractItemModel>
#include <QQmlContext>
#include <QQmlPropertyMap>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

#include "MainWindowFixture.h"
#include "Startup.h"
#include "TelemetryFrame.h"
#include "TestEnvironment.h"
#include "telemetry.pb.h"

using namespace mainwindow;
using namespace vireloop::test;

class TstMainWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The program's name, version and fonts, as its start-up sets them.
        startup::setIdentity();
        startup::loadFonts();
    }

    void connectFromTheFileMenuAndSeeLiveValues()
    {
        // Any complaint of the scenes fails the test.
        QTest::failOnWarning(QRegularExpression(QStringLiteral("\\.qml")));
        sim::TelemetryService::Options options;
        options.channels = 20;
        MainWindowFixture app(options);
        QVERIFY2(app.listening, qPrintable(app.service.errorString()));
        QVERIFY(app.channelManager.ready());
        app.settings.set_windowType0(QStringLiteral("grid"));
        QCOMPARE(app.telemetry.host(), app.service.host());

        KvQuickView* window = app.open();
        QVERIFY(window);
        QObject* scene = window->rootObject();
        QVERIFY(scene);

        // File > Connect.
        QObject* mainMenu = child(scene, "mainMenu");
        click(window, itemAt(child(mainMenu, "menuBar"), 0));
        QObject* fileMenu = child(mainMenu, "fileMenu");
        QTRY_VERIFY(fileMenu->property("opened").toBool());
        QQuickItem* connect = itemAt(fileMenu, 0);
        QCOMPARE(connect->objectName(), QStringLiteral("connect"));
        QVERIFY(connect->isEnabled());
        QSignalSpy connected(&app.telemetry, &TelemetryClient::connectedChanged);
        click(window, connect);
        QVERIFY(connected.wait(10000));
        QVERIFY(app.telemetry.connected());
        QTRY_VERIFY(!connect->isEnabled());

        // Values reach the drawer's list, with the catalogue's names.
        QObject* panel = child(scene, "liveDataPanel");
        auto* shownRows = qobject_cast<QAbstractItemModel*>(child(panel, "shownModel"));
        QVERIFY(shownRows);
        QTRY_COMPARE_WITH_TIMEOUT(shownRows->rowCount(), options.channels, 10000);
        const int nameRole = shownRows->roleNames().key("name");
        QVERIFY(!shownRows->index(0, 0).data(nameRole).toString().isEmpty());
        QTRY_VERIFY(app.telemetry.dataRateBitPerSecond() > 0);
        // And the value map the scenes are given holds each channel's value.
        auto* valueMap = window->rootContext()->contextProperty(QStringLiteral("realtimeChannelValuesModel"))
                             .value<QObject*>()->property("channelValues").value<QQmlPropertyMap*>();
        QVERIFY(valueMap);
        QTRY_COMPARE(valueMap->count(), options.channels);
        QObject* title = child(scene, "titleBar");
        QCOMPARE(title->property("title").toString(), QStringLiteral("Korvan Vireloop - 0.0.3"));

        // The status bar's pause button stops the channels' aging: with no new
        // values, time passing turns no channel stale until logging resumes.
        app.service.setPaused(true);
        const int statusRole = shownRows->roleNames().key("status");
        const auto statuses = [&] {
            QMetaObject::invokeMethod(&app.liveData, "scanChannelStatus");
            QSet<int> seen;
            for (int row = 0; row < shownRows->rowCount(); ++row)
                seen.insert(shownRows->index(row, 0).data(statusRole).toInt());
            return seen;
        };
        QObject* pause = scene->findChild<QObject*>(QStringLiteral("pauseButton"));
        click(window, qobject_cast<QQuickItem*>(pause));
        QVERIFY(app.dataLoggerPresenter.paused());
        app.clock.advance(6000);
        QCOMPARE(statuses(), QSet<int>{0});
        click(window, qobject_cast<QQuickItem*>(pause));
        QVERIFY(!app.dataLoggerPresenter.paused());
        QCOMPARE(statuses(), QSet<int>{0});
        app.clock.advance(2000);
        QVERIFY(statuses().contains(1));

        app.telemetry.disconnect();
        QTRY_VERIFY(!app.telemetry.connected());
    }

    // File > Disconnect, a minute away, File > Connect to a service that
    // restarted meanwhile and counts its own time: the logged times keep the
    // minute between the two connections.
    void reconnectionKeepsTheOutageOnTheTimeAxis()
    {
        QTest::failOnWarning(QRegularExpression(QStringLiteral("\\.qml")));
        sim::TelemetryService::Options options;
        options.rate = 0; // only the frames this test sends
        MainWindowFixture app(options);
        QVERIFY2(app.listening, qPrintable(app.service.errorString()));
        app.dataLogger.setClock(&app.clock);
        app.settings.set_windowType0(QStringLiteral("grid"));
        KvQuickView* window = app.open();
        QVERIFY(window);
        QObject* scene = window->rootObject();
        const quint32 channel = sim::VehicleSimulator(1).channelIds().constFirst();
        const auto send = [&](quint64 stamp) {
            api::TelemetryContent content;
            content.set_timestampms(stamp);
            auto* update = content.add_channels();
            update->set_channel_id(channel);
            update->set_value(double(stamp));
            QSignalSpy stored(&app.dataLogger, &DataLogger::newestRecordedDataChanged);
            app.service.sendFrame(sim::encodeTelemetryFrame(content, false));
            return stored.wait(10000);
        };

        QVERIFY(connectFromFileMenu(window, scene, app.telemetry));
        QVERIFY(send(1000));
        app.clock.advance(100);
        QVERIFY(send(1100));
        QCOMPARE(app.dataLogger.newestRecordedData(), 1100);

        QObject* mainMenu = child(scene, "mainMenu");
        click(window, itemAt(child(mainMenu, "menuBar"), 0));
        QObject* fileMenu = child(mainMenu, "fileMenu");
        QTRY_VERIFY(fileMenu->property("opened").toBool());
        QQuickItem* disconnect = itemAt(fileMenu, 1);
        QCOMPARE(disconnect->objectName(), QStringLiteral("disconnect"));
        click(window, disconnect);
        QTRY_VERIFY(!app.telemetry.connected());

        app.clock.advance(60000);
        QVERIFY(connectFromFileMenu(window, scene, app.telemetry));
        QVERIFY(send(46000));
        app.clock.advance(100);
        QVERIFY(send(46100));
        QCOMPARE(app.dataLogger.sampleCount(), 4);
        QCOMPARE(app.dataLogger.newestRecordedData(), 1100 + 60000 + 100);
        app.telemetry.disconnect();
        QTRY_VERIFY(!app.telemetry.connected());
    }
};

VIRELOOP_TEST_MAIN(TstMainWindow)
#include "tst_mainwindow.moc"
