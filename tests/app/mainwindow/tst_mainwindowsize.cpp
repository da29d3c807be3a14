// The main window at its smallest size, connected to the local telemetry
// service: every part of the row and the drawer stays on screen.
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

#include "MainWindowFixture.h"
#include "Startup.h"
#include "TestEnvironment.h"

using namespace mainwindow;

class TstMainWindowSize : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        startup::setIdentity();
        startup::loadFonts();
    }

    void smallestWindowKeepsEveryPartInside()
    {
        QTest::failOnWarning(QRegularExpression(QStringLiteral("\\.qml")));
        MainWindowFixture app;
        QVERIFY2(app.listening, qPrintable(app.service.errorString()));
        KvQuickView* window = app.open();
        QVERIFY(window);
        window->resize(window->minimumSize());
        QTRY_COMPARE(window->size(), QSize(960, 540));
        QQuickItem* scene = window->rootObject();
        QTRY_COMPARE(scene->size(), QSizeF(960, 540));

        // The longest status texts: telemetry connected, with its data rate.
        QSignalSpy connected(&app.telemetry, &TelemetryClient::connectedChanged);
        app.telemetry.loginAndConnect();
        QVERIFY(connected.wait(10000));
        QTRY_VERIFY(app.telemetry.dataRateBitPerSecond() > 0);

        QTRY_VERIFY(!window->grabWindow().isNull());
        QVERIFY(window->grabWindow().save(QStringLiteral(VIRELOOP_SCREENSHOT_SMALL)));
        const QRectF windowRect(QPointF(0, 0), scene->size());

        // The event panel keeps its minimum height, and its "Clear" button is
        // on screen and under no other control.
        auto* events = qobject_cast<QQuickItem*>(child(scene, "liveEventPanel"));
        QVERIFY(events->height() >= 200);
        QVERIFY(windowRect.contains(sceneRect(events)));
        auto* clear = events->findChild<QQuickItem*>(QStringLiteral("clearEvents"));
        QVERIFY(clear && clear->isVisible());
        QVERIFY(windowRect.contains(sceneRect(clear)));
        auto* values = qobject_cast<QQuickItem*>(child(scene, "liveDataPanel"));
        QVERIFY(values->height() >= 200);
        auto* bell = scene->findChild<QQuickItem*>(QStringLiteral("notificationBell"));
        QVERIFY(bell);
        QVERIFY(windowRect.contains(sceneRect(bell)));
        QVERIFY(!sceneRect(bell).intersects(sceneRect(clear)));

        // The status bar fills the right half of its row and every one of its
        // controls stays inside it.
        auto* status = qobject_cast<QQuickItem*>(child(scene, "statusBar"));
        const QRectF statusRect = sceneRect(status);
        QCOMPARE(statusRect.left(), 480.);
        QCOMPARE(statusRect.right(), 960.);
        int shown = 0;
        for (QQuickItem* control : status->findChildren<QQuickItem*>()) {
            if (!control->isVisible() || control->width() <= 0)
                continue;
            QVERIFY2(statusRect.contains(sceneRect(control)), qPrintable(control->objectName()));
            ++shown;
        }
        QVERIFY(shown >= 8);
        app.telemetry.disconnect();
        QTRY_VERIFY(!app.telemetry.connected());
    }
};

VIRELOOP_TEST_MAIN(TstMainWindowSize)
#include "tst_mainwindowsize.moc"
