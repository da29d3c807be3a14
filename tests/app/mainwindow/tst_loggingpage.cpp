// The logging page of the main window as a person uses it: a page of three
// time plots on the simulator's channels in the client layout, the plots
// page chosen from the View menu, a connection from the File menu, and every
// plot drawing its channels' traces.
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

#include <functional>

#include "ClientLayouts.h"
#include "MainWindowFixture.h"
#include "Startup.h"
#include "TestEnvironment.h"
#include "view/gpuplot/PlotListTypes.h"

namespace {

constexpr int Plots = 3;
// Plots * ChannelsPerPlot, nine here, is the number of channels the first test simulates, and plot
// p takes the run of three that starts at index p * 3. Changing either constant moves those runs.
constexpr int ChannelsPerPlot = 3;

// Sums the red, green and blue differences, so a pixel softened at a line's edge still matches:
// (200, 40, 40) against (180, 50, 55) gives 20 + 10 + 15 = 45, under 60. Alpha is ignored.
bool near(QColor a, QColor b)
{
    return qAbs(a.red() - b.red()) + qAbs(a.green() - b.green()) + qAbs(a.blue() - b.blue()) < 60;
}

// Pixels in the plot's colours inside rect of the picture.
int tracePixels(const QImage& picture, const QRect& rect, const QList<QColor>& colors)
{
    int count = 0;
    // bottom() and right() of a QRect are its last row and column, hence <=. An empty rect runs no
    // loop and gives 0.
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        for (int x = rect.left(); x <= rect.right(); ++x) {
            const QColor pixel = picture.pixelColor(x, y);
            for (const QColor& color : colors)
                count += near(pixel, color) ? 1 : 0;
        }
    }
    return count;
}

} // namespace

class TstLoggingPage : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this slot once before the test functions, so every window here is built with
    // the identity and fonts already set.
    void initTestCase()
    {
        startup::setIdentity();
        startup::loadFonts();
    }

    void plotsDrawLiveTraces()
    {
        using namespace vireloop::test;
        // Makes a warning that mentions a .qml file fail the test. Qt drops the pattern when a
        // test function ends, so each one sets it again.
        QTest::failOnWarning(QRegularExpression(QStringLiteral("\\.qml")));
        sim::TelemetryService::Options options;
        options.channels = Plots * ChannelsPerPlot;
        MainWindowFixture app(options);
        // The fixture fills in host and login only when the service listens, so without this check
        // the failure would show up later as a connection timeout.
        QVERIFY2(app.listening, qPrintable(app.service.errorString()));
        QVERIFY(app.channelManager.ready());
        // A second simulator of the same size supplies the ids. The test relies on them being the
        // ones the service streams.
        const QList<quint32> channels = sim::VehicleSimulator(options.channels).channelIds();
        makeLoggingPage(app.config, Plots, ChannelsPerPlot, channels);
        // Starts on the other page, so that the setting reading "plots" further down can only come
        // from the menu choice.
        app.settings.set_windowType0(QStringLiteral("grid"));
        app.settings.set_liveDrawerClosed(true);

        KvQuickView* window = app.open();
        QVERIFY(window);
        QObject* scene = window->rootObject();
        QVERIFY(mainwindow::chooseViewType(window, scene, QStringLiteral("Plots")));
        QCOMPARE(app.settings.windowType0(), QStringLiteral("plots"));

        QObject* view = nullptr;
        // The lookup is repeated until the page exists. child() passes null along, so a missing
        // link in the chain means another try, not a crash. The extra parentheses keep the
        // assignment a plain expression inside the macro.
        QTRY_VERIFY((view = child(child(scene, "pageArea"), "page")));
        QCOMPARE(view->objectName(), QStringLiteral("DataLoggingView"));
        QObject* panes = nullptr;
        QTRY_VERIFY((panes = child(child(view, "groupView"), "panes")));
        QTRY_COMPARE(panes->property("count").toInt(), Plots);
        QList<QQuickItem*> plots;
        for (int p = 0; p < Plots; ++p) {
            QQuickItem* plot = nullptr;
            QTRY_VERIFY(
                (plot = qobject_cast<QQuickItem*>(child(child(child(itemAt(panes, p), "component"), "item"), "plot"))));
            // Only the first three plotted ids are compared. For plot 1 they must be channels 3, 4
            // and 5, in that order.
            QCOMPARE(plot->property("plottedIds").value<IdList>().mid(0, ChannelsPerPlot),
                     channels.mid(p * ChannelsPerPlot, ChannelsPerPlot));
            plots.append(plot);
        }

        QVERIFY(mainwindow::connectFromFileMenu(window, scene, app.telemetry));

        // A few seconds of data, then every plot shows trace pixels in its
        // channels' colours, outside its legend and caption.
        QSignalSpy updated(&app.dataLoggerPresenter, &PlotDataSource::updated);
        QTRY_VERIFY_WITH_TIMEOUT(updated.count() > 40, 15000);
        QObject* toasts = child(child(scene, "toastOverlay"), "toasts");
        // The grabbed picture is of the whole window, so a toast still up could hide traces or add
        // pixels of its own.
        QTRY_VERIFY_WITH_TIMEOUT(toasts->property("count").toInt() == 0, 15000);
        for (QQuickItem* plot : std::as_const(plots)) {
            QQuickItem* legend = qobject_cast<QQuickItem*>(child(plot, "legend"));
            QVERIFY(legend);
            // The searched area starts below the legend, so the legend needs all its rows before
            // its bottom edge is measured.
            QTRY_COMPARE(child(legend, "rows")->property("count").toInt(), ChannelsPerPlot);
            const QList<QColor> colors = plot->property("plottedColors").value<ColorList>().mid(0, ChannelsPerPlot);
            const QRect area = sceneRect(plot).toAlignedRect();
            // With a plot at (0, 100) of 800 x 400 and a legend ending at y = 160, this covers
            // columns 2 to 741 and rows 163 to 468, which leaves 58 columns free at the right and
            // 31 rows at the bottom.
            const QRect traces(area.left() + 2, sceneRect(legend).toAlignedRect().bottom() + 4, area.width() - 60,
                               area.height() - (sceneRect(legend).bottom() - area.top()) - 34);
            // Each try grabs a new picture, so the check waits for drawing to catch up with the
            // data. The count is for the plot's colours together.
            QTRY_VERIFY_WITH_TIMEOUT(tracePixels(window->grabWindow(), traces, colors) > 30, 10000);
        }

        // The README's picture of the page, with a few more seconds of traces.
        QTRY_VERIFY_WITH_TIMEOUT(updated.count() > 160, 20000);
        QVERIFY(window->grabWindow().save(QStringLiteral(VIRELOOP_SCREENSHOT)));

        // Ends the connection and waits for it while the window and the service still exist; the
        // fixture destroys both on return.
        app.telemetry.disconnect();
        QTRY_VERIFY(!app.telemetry.connected());
    }

    // The legend shows the values at the cursor while the cursor is drawn,
    // else the latest ones: after Pause, with the cursor placed by a click,
    // and "-" for every channel after Clear. Events at the cursor stay out
    // of the live values list.
    void legendFollowsTheShownCursor()
    {
        using namespace vireloop::test;
        QTest::failOnWarning(QRegularExpression(QStringLiteral("\\.qml")));
        MainWindowFixture app;
        QVERIFY2(app.listening, qPrintable(app.service.errorString()));
        QVERIFY(app.channelManager.ready());
        // The service runs with its default options here, so the test counts on these three ids
        // being among those it sends.
        const QList<quint32> channels = sim::VehicleSimulator(ChannelsPerPlot).channelIds();
        makeLoggingPage(app.config, 1, ChannelsPerPlot, channels);
        app.settings.set_windowType0(QStringLiteral("plots"));
        // A short window, so the cursor's first place, the log's start, soon leaves it.
        app.dataLoggerPresenter.set_defaultRealTimeWindowMs(1500);

        KvQuickView* window = app.open();
        QVERIFY(window);
        QObject* scene = window->rootObject();
        QObject* view = nullptr;
        QTRY_VERIFY((view = child(child(scene, "pageArea"), "page")));
        QObject* panes = nullptr;
        QTRY_VERIFY((panes = child(child(view, "groupView"), "panes")));
        QQuickItem* plot = nullptr;
        QTRY_VERIFY(
            (plot = qobject_cast<QQuickItem*>(child(child(child(itemAt(panes, 0), "component"), "item"), "plot"))));
        QObject* rows = nullptr;
        QTRY_VERIFY((rows = child(child(plot, "legend"), "rows")));
        QTRY_COMPARE(rows->property("count").toInt(), ChannelsPerPlot);
        const auto legendText = [&](int row) { return child(itemAt(rows, row), "valueText")->property("text").toString(); };
        // Builds the expected texts from a source of values by channel id. They are in channel
        // order, so comparing them with legend() also checks the order of the rows.
        const auto shown = [&](const std::function<QVariant(quint32)>& value) {
            QStringList texts;
            for (int row = 0; row < ChannelsPerPlot; ++row)
                texts << app.channelManager.displayValue(channels.at(row), value(channels.at(row)), false);
            return texts;
        };
        const auto legend = [&] {
            QStringList texts;
            for (int row = 0; row < ChannelsPerPlot; ++row)
                texts << legendText(row);
            return texts;
        };
        QCOMPARE(legend(), QStringList(ChannelsPerPlot, QStringLiteral("-")));

        QVERIFY(mainwindow::connectFromFileMenu(window, scene, app.telemetry));
        // Some seconds with an event among them.
        QTRY_VERIFY_WITH_TIMEOUT(app.program.liveEvents.rowCount() > 0, 20000);
        // Twice the 1500 ms window: at 3000 ms the window reaches back to about 1500, so a cursor
        // still at time 0 is well outside it.
        QTRY_VERIFY_WITH_TIMEOUT(app.dataLoggerPresenter.loggedTotalTimeMs() > 3000, 15000);

        QObject* mainMenu = child(scene, "mainMenu");
        // Waits for the menu to close before returning, because the next click goes to the plot
        // and must not land on an open menu.
        const auto chooseLogger = [&](const QString& text) {
            click(window, itemAt(child(mainMenu, "menuBar"), 1));
            QObject* menu = child(mainMenu, "loggerMenu");
            QTRY_VERIFY(menu->property("opened").toBool());
            click(window, entry(menu, text));
            QTRY_VERIFY(!menu->property("visible").toBool());
        };
        chooseLogger(QStringLiteral("Pause Logging"));
        QTRY_VERIFY(app.dataLoggerPresenter.paused());
        QVERIFY(!app.dataLoggerPresenter.cursorShown());
        const auto latest = [&](quint32 id) { return QVariant(app.dataLogger.getLatestValue(KorvanId(id))); };
        // Both sides are read anew on each try, so the legend may lag behind the log for a moment.
        QTRY_COMPARE(legend(), shown(latest));
        const auto atStart = [&](quint32 id) { return QVariant(app.dataLogger.getValueAtTime(KorvanId(id), 0)); };
        // Shows that the match above means something: if the values at time 0 gave the same texts,
        // a legend that followed the hidden cursor would pass too.
        QVERIFY(legend() != shown(atStart));

        // A click places the cursor in the plot's middle.
        click(window, plot);
        QTRY_VERIFY(app.dataLoggerPresenter.cursorShown());
        // Reads the cursor's time on each call, so the expected values follow the place the click
        // really gave it.
        const auto atCursor = [&](quint32 id) {
            return QVariant(app.dataLogger.getValueAtTime(
                KorvanId(id), TimestampMs(app.dataLoggerPresenter.cursorTimeMs())));
        };
        QTRY_COMPARE(legend(), shown(atCursor));
        // Without a row the loop below would check nothing and still pass.
        QTRY_VERIFY(app.liveData.rowCount() > 0);
        const int idRole = app.liveData.roleNames().key("channelID");
        for (int row = 0; row < app.liveData.rowCount(); ++row) {
            const KorvanId id(app.liveData.index(row).data(idRole).toUInt());
            QVERIFY2(!id.event(), qPrintable(QString::number(id.raw())));
        }

        chooseLogger(QStringLiteral("Clear Logged Data"));
        // The cursor was placed before the clear, so this also covers a legend that has a cursor
        // time but no values to show for it.
        QTRY_COMPARE(legend(), QStringList(ChannelsPerPlot, QStringLiteral("-")));

        app.telemetry.disconnect();
        QTRY_VERIFY(!app.telemetry.connected());
    }
};

VIRELOOP_TEST_MAIN(TstLoggingPage)
#include "tst_loggingpage.moc"
