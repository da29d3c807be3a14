// How the main window draws: at its smallest size every part of the row and
// the drawer stays on screen, and the language names have every glyph.
#include <QGlyphRun>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QTextLayout>

#include "MainWindowFixture.h"
#include "Startup.h"
#include "TestEnvironment.h"

using namespace mainwindow;
using namespace vireloop::test;

class TstMainWindowLook : public QObject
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
        QQuickItem* scene = window->rootObject();
        auto* status = qobject_cast<QQuickItem*>(child(scene, "statusBar"));

        // The longest status texts: telemetry connected, with its data rate.
        // At the opening size they are whole.
        QSignalSpy connected(&app.telemetry, &TelemetryClient::connectedChanged);
        app.telemetry.loginAndConnect();
        QVERIFY(connected.wait(10000));
        QTRY_VERIFY(app.telemetry.dataRateBitPerSecond() > 0);
        QCOMPARE(window->width(), 1400);
        for (const char* name : {"telemetryStatus", "voiceStatus", "chatStatus"}) {
            auto* text = status->findChild<QQuickItem*>(QLatin1String(name));
            QVERIFY(text);
            QTRY_VERIFY2(!text->property("truncated").toBool(), name);
        }

        window->resize(window->minimumSize());
        QTRY_COMPARE(window->size(), QSize(960, 540));
        QTRY_COMPARE(scene->size(), QSizeF(960, 540));
        const QRectF windowRect(QPointF(0, 0), scene->size());

        // The event panel keeps its minimum height, and its "Clear" button is
        // on screen and under no other control.
        auto* events = qobject_cast<QQuickItem*>(child(scene, "liveEventPanel"));
        // The layouts follow the new size on their next polish.
        QTRY_VERIFY(events->height() >= 200);
        QTRY_VERIFY(windowRect.contains(sceneRect(events)));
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

    // Japanese, Chinese and Korean names come from a fallback font; a missing
    // one would draw them as boxes (glyph 0).
    void languageNamesHaveEveryGlyph()
    {
        QTest::failOnWarning(QRegularExpression(QStringLiteral("\\.qml")));
        MainWindowFixture app;
        KvQuickView* window = app.open();
        QVERIFY(window);
        QObject* mainMenu = child(window->rootObject(), "mainMenu");
        click(window, itemAt(child(mainMenu, "menuBar"), 0));
        QObject* fileMenu = child(mainMenu, "fileMenu");
        QTRY_VERIFY(fileMenu->property("opened").toBool());
        QQuickItem* languageEntry = itemAt(fileMenu, fileMenu->property("count").toInt() - 3);
        QObject* languageMenu = child(languageEntry, "subMenu");
        QVERIFY(languageMenu);
        click(window, languageEntry);
        QTRY_VERIFY(languageMenu->property("opened").toBool());

        const int count = languageMenu->property("count").toInt();
        QCOMPARE(count, 10);
        QStringList names;
        for (int i = 0; i < count; ++i) {
            auto* label = child(itemAt(languageMenu, i), "contentItem");
            QVERIFY(label);
            const QString name = label->property("text").toString();
            names << name;
            QTextLayout layout(name, label->property("font").value<QFont>());
            layout.beginLayout();
            layout.createLine();
            layout.endLayout();
            for (const QGlyphRun& run : layout.glyphRuns())
                QVERIFY2(!run.glyphIndexes().contains(0), qPrintable(name));
        }
        for (const char* script : {"日本語", "中文", "한국어"})
            QVERIFY(names.join(QLatin1Char(' ')).contains(QString::fromUtf8(script)));
    }
};

VIRELOOP_TEST_MAIN(TstMainWindowLook)
#include "tst_mainwindowlook.moc"
