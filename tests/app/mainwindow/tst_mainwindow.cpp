// The main window as the start-up builds it, used the way a person does:
// connect from the File menu to the local telemetry service and watch the
// values arrive in the live data drawer.
#include <QAbstractItemModel>
#include <QDir>
#include <QQuickItem>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

#include "view/KvQuickView.h"
#include "LiveDataFilter.h"
#include "LiveDataMux.h"
#include "LiveDataThrottle.h"
#include "ManualClock.h"
#include "QmlTypes.h"
#include "SavedCredentialsModel.h"
#include "SettingsPresenter.h"
#include "Startup.h"
#include "TelemetryClient.h"
#include "TelemetryService.h"
#include "TestEnvironment.h"
#include "WindowManager.h"
#include "Wiring.h"
#include "platform/CredentialStore.h"
#include "presenter/LiveDataListModel.h"
#include "presenter/datalogger/DataLoggerPresenter.h"
#include "presenter/LiveEventListModel.h"
#include "presenter/LiveValueDispatcher.h"
#include "presenter/RealtimeChannelData.h"
#include "presenter/RealtimeChannelValuesModel.h"
#include "service/channels/ChannelManager.h"
#include "service/datalogger/DataLogger.h"

namespace {

QObject* child(QObject* object, const char* property)
{
    return object ? object->property(property).value<QObject*>() : nullptr;
}

// Clicks the middle of an item of the window's scene.
void click(QQuickWindow* window, QQuickItem* item)
{
    QVERIFY(item);
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, centre.toPoint());
}

QQuickItem* containerItem(QObject* container, int index)
{
    QQuickItem* item = nullptr;
    QMetaObject::invokeMethod(container, "itemAt", Q_RETURN_ARG(QQuickItem*, item), Q_ARG(int, index));
    return item;
}

} // namespace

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
        platform::MemoryCredentialStore credentials;
        SettingsPresenter settings(&credentials);
        SavedCredentialsModel savedCredentials(&credentials);
        settings.set_windowType0(QStringLiteral("grid"));
        // The connection a person set up earlier, kept in the settings.
        sim::TelemetryService::Options options;
        options.channels = 20;
        sim::TelemetryService service(options);
        QVERIFY2(service.listen(), qPrintable(service.errorString()));
        settings.set_host(service.host());
        settings.set_username(options.user);
        settings.set_password(options.password);

        ChannelManager channelManager(QString(), QStringLiteral("en"));
        channelManager.setChannelsDatabaseFilePath(QStringLiteral(VIRELOOP_CHANNELS_DB));
        channelManager.loadFixedChannelsFromDatabaseFile();
        QVERIFY(channelManager.ready());

        DataLogger dataLogger(&channelManager);
        DataLoggerPresenter dataLoggerPresenter(&dataLogger, &channelManager);
        LiveValueDispatcher dispatcher;
        // The list's clock is the test's, so channel ages move only when it says.
        vireloop::test::ManualClock clock;
        LiveDataListModel liveData(&channelManager, nullptr, &clock);
        LiveEventListModel liveEvents(&channelManager);
        RealtimeChannelData shown(&channelManager);
        RealtimeChannelData filtered(&channelManager);
        wiring::connectStatusAgingPause(dataLoggerPresenter, liveData, shown, filtered);
        TelemetryClient telemetry;
        wiring::connectTelemetrySettings(settings, telemetry);
        LiveDataFilter filter(&channelManager);
        LiveDataMux mux;
        wiring::connectLiveChainInput(telemetry, {dispatcher, filter, mux, liveEvents, filtered});
        LiveDataThrottle throttle;
        wiring::connectDataLogger(telemetry, dataLogger, mux);
        wiring::connectLiveChainDisplay(mux, throttle, liveData, shown);
        RealtimeChannelValuesModel values(&shown);
        wiring::connectLiveValueMap(shown, values);

        QCOMPARE(telemetry.host(), service.host());

        registerQmlTypes();
        WindowContext context;
        context.channelManager = &channelManager;
        context.settingsPresenter = &settings;
        context.savedCredentialsModel = &savedCredentials;
        context.telemetryClient = &telemetry;
        context.liveDataListModel = &liveData;
        context.liveEventListModel = &liveEvents;
        context.realtimeChannelData = &shown;
        context.dataLoggerPresenter = &dataLoggerPresenter;
        WindowManager windows(context);
        windows.setWindowCount(1);
        QCOMPARE(windows.windows().size(), std::size_t(1));
        KvQuickView* window = windows.windows().front().get();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QObject* scene = window->rootObject();
        QVERIFY(scene);

        // File > Connect.
        QObject* mainMenu = child(scene, "mainMenu");
        click(window, containerItem(child(mainMenu, "menuBar"), 0));
        QObject* fileMenu = child(mainMenu, "fileMenu");
        QTRY_VERIFY(fileMenu->property("opened").toBool());
        QQuickItem* connect = containerItem(fileMenu, 0);
        QCOMPARE(connect->objectName(), QStringLiteral("connect"));
        QVERIFY(connect->isEnabled());
        QSignalSpy connected(&telemetry, &TelemetryClient::connectedChanged);
        click(window, connect);
        QVERIFY(connected.wait(10000));
        QVERIFY(telemetry.connected());
        QTRY_VERIFY(!connect->isEnabled());

        // Values reach the drawer's list, with the catalogue's names.
        QObject* panel = child(scene, "liveDataPanel");
        auto* shownRows = qobject_cast<QAbstractItemModel*>(child(panel, "shownModel"));
        QVERIFY(shownRows);
        QTRY_COMPARE_WITH_TIMEOUT(shownRows->rowCount(), options.channels, 10000);
        const int nameRole = shownRows->roleNames().key("name");
        QVERIFY(!shownRows->index(0, 0).data(nameRole).toString().isEmpty());
        QTRY_VERIFY(telemetry.dataRateBitPerSecond() > 0);
        QObject* title = child(scene, "titleBar");
        QCOMPARE(title->property("title").toString(), QStringLiteral("Korvan Vireloop - 0.0.3"));

        QTRY_VERIFY(!window->grabWindow().isNull());
        const QImage shot = window->grabWindow();
        QVERIFY(shot.save(QStringLiteral(VIRELOOP_SCREENSHOT)));

        // The status bar's pause button stops the channels' aging: with no new
        // values, time passing turns no channel stale until logging resumes.
        service.setPaused(true);
        const int statusRole = shownRows->roleNames().key("status");
        const auto statuses = [&] {
            QMetaObject::invokeMethod(&liveData, "scanChannelStatus");
            QSet<int> seen;
            for (int row = 0; row < shownRows->rowCount(); ++row)
                seen.insert(shownRows->index(row, 0).data(statusRole).toInt());
            return seen;
        };
        QObject* pause = scene->findChild<QObject*>(QStringLiteral("pauseButton"));
        click(window, qobject_cast<QQuickItem*>(pause));
        QVERIFY(dataLoggerPresenter.paused());
        clock.advance(6000);
        QCOMPARE(statuses(), QSet<int>{0});
        click(window, qobject_cast<QQuickItem*>(pause));
        QVERIFY(!dataLoggerPresenter.paused());
        QCOMPARE(statuses(), QSet<int>{0});
        clock.advance(2000);
        QVERIFY(statuses().contains(1));

        telemetry.disconnect();
        QTRY_VERIFY(!telemetry.connected());
        windows.deleteWindows();
    }
};

VIRELOOP_TEST_MAIN(TstMainWindow)
#include "tst_mainwindow.moc"
