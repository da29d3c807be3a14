// The grid page of the main window as a person uses it: a grid of gauges in
// the client layout, chosen from the View menu, connect from the File menu
// to the local telemetry service, and every gauge shows its channel's value
// as the catalogue formats it, the latest one even while values arrive
// faster than frames.
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

#include "ClientLayouts.h"
#include "MainWindowFixture.h"
#include "Startup.h"
#include "TestEnvironment.h"

using namespace mainwindow;
using namespace vireloop::test;

namespace {

constexpr int Rows = 3;
constexpr int Columns = 4;

} // namespace

class TstGridPage : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        startup::setIdentity();
        startup::loadFonts();
    }

    void gaugesShowLiveValues()
    {
        QTest::failOnWarning(QRegularExpression(QStringLiteral("\\.qml")));
        sim::TelemetryService::Options options;
        options.channels = Rows * Columns;
        // Faster than the window draws: gauges show one value a frame.
        options.rate = 200;
        MainWindowFixture app(options);
        QVERIFY2(app.listening, qPrintable(app.service.errorString()));
        QVERIFY(app.channelManager.ready());
        const QList<quint32> channels = sim::VehicleSimulator(options.channels).channelIds();
        makeGrid(app.config, Rows, Columns, channels);
        app.settings.set_windowType0(QStringLiteral("plots"));
        app.settings.set_liveDrawerClosed(true);

        KvQuickView* window = app.open();
        QVERIFY(window);
        QObject* scene = window->rootObject();
        QVERIFY(chooseViewType(window, scene, QStringLiteral("Grid")));
        QCOMPARE(app.settings.windowType0(), QStringLiteral("grid"));
        QObject* view = nullptr;
        QTRY_VERIFY((view = child(child(scene, "pageArea"), "page")));
        QCOMPARE(view->objectName(), QStringLiteral("DataGridView"));
        QTRY_VERIFY(child(view, "grid"));
        QObject* cells = child(child(view, "grid"), "cells");
        QTRY_COMPARE(cells->property("count").toInt(), Rows * Columns);
        QList<QObject*> gauges;
        for (int i = 0; i < Rows * Columns; ++i) {
            QObject* gauge = child(child(itemAt(cells, i), "component"), "item");
            QTRY_VERIFY(gauge = child(child(itemAt(cells, i), "component"), "item"));
            QCOMPARE(child(gauge, "valueText")->property("text").toString(), QStringLiteral("-"));
            gauges.append(gauge);
        }

        QVERIFY(connectFromFileMenu(window, scene, app.telemetry));

        // Every gauge gets a value; with the stream held, each shows the
        // catalogue's text for the latest value the store received.
        for (QObject* gauge : std::as_const(gauges))
            QTRY_VERIFY_WITH_TIMEOUT(child(gauge, "valueModel")->property("valid").toBool(), 10000);
        app.service.setPaused(true);
        for (int i = 0; i < Rows * Columns; ++i) {
            QObject* gauge = gauges.at(i);
            const quint32 id = channels.at(i);
            QCOMPARE(gauge->property("channelId").toUInt(), id);
            QCOMPARE(child(gauge, "headerText")->property("text").toString(), app.channelManager.name(id));
            QTRY_COMPARE(child(gauge, "valueText")->property("text").toString(),
                         app.channelManager.displayValue(id, app.program.shown.getChannelValue(id)));
            QVERIFY(child(gauge, "valueText")->property("text").toString() != QStringLiteral("-"));
        }

        // The README's picture of the page.
        QTest::mouseMove(window, QPoint(window->width() / 2, 70));
        QTRY_VERIFY(!window->grabWindow().isNull());
        QVERIFY(window->grabWindow().save(QStringLiteral(VIRELOOP_SCREENSHOT)));

        app.telemetry.disconnect();
        QTRY_VERIFY(!app.telemetry.connected());
    }
};

VIRELOOP_TEST_MAIN(TstGridPage)
#include "tst_gridpage.moc"
