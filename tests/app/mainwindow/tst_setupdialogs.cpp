// The setup dialogs of the grid and logging pages in the program's window,
// opened from their edit buttons as a person opens them: each takes a change
// made with the mouse and the keyboard into the client layout and the page,
// and closing one without a change leaves both as they were.
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

#include "ClientLayouts.h"
#include "MainWindowFixture.h"
#include "Startup.h"
#include "TestEnvironment.h"
#include "view/gpuplot/PlotListTypes.h"

using namespace vireloop::test;

namespace {

constexpr int Plots = 2;
constexpr int ChannelsPerPlot = 3;
constexpr int GridSide = 2;

enum Dialog { GridSetup, GaugeSettings, PlotSettings, LoggingSetup };
enum Closing { Escape, PressOutside, CloseButton };

QString clientBytes(const ConfigurationPresenter& config)
{
    return QString::fromLatin1(QByteArray::fromStdString(config.clientConfig()->SerializeAsString()).toHex());
}

QQuickItem* namedItem(QObject* root, const char* objectName)
{
    return root ? root->findChild<QQuickItem*>(QLatin1String(objectName)) : nullptr;
}

} // namespace

class TstSetupDialogs : public QObject
{
    Q_OBJECT

    std::unique_ptr<MainWindowFixture> m_app;
    KvQuickView* m_window = nullptr;
    QList<quint32> m_channels;

    QObject* split() const { return child(child(m_window->rootObject(), "pageArea"), "page"); }
    QObject* loggingView() const { return child(split(), "leftPage"); }
    QObject* gridView() const { return child(split(), "rightPage"); }
    QObject* cells() const { return child(child(gridView(), "grid"), "cells"); }
    QObject* panes() const { return child(child(loggingView(), "groupView"), "panes"); }
    QQuickItem* gauge(int cell) const
    {
        return qobject_cast<QQuickItem*>(child(child(itemAt(cells(), cell), "component"), "item"));
    }
    QQuickItem* plot(int pane) const
    {
        return qobject_cast<QQuickItem*>(child(child(child(itemAt(panes(), pane), "component"), "item"), "plot"));
    }

    // What the two pages show: grid tabs and gauge channels, plots and theirs.
    QStringList pageState() const
    {
        QStringList state;
        QObject* gridTabs = child(gridView(), "gridTabs");
        for (int i = 0; i < gridTabs->property("count").toInt(); ++i)
            state << QStringLiteral("grid tab ") + itemAt(gridTabs, i)->property("text").toString();
        for (int i = 0; i < cells()->property("count").toInt(); ++i)
            state << QStringLiteral("gauge %1").arg(gauge(i) ? gauge(i)->property("channelId").toUInt() : 0);
        for (int p = 0; p < panes()->property("count").toInt(); ++p) {
            QStringList ids;
            for (quint32 id : plot(p)->property("plottedIds").value<IdList>())
                ids << QString::number(id);
            state << QStringLiteral("plot ") + ids.join(QLatin1Char(' '));
        }
        return state;
    }

    // The dialog, open, with its content made, on screen in the program's
    // window.
    QObject* open(Dialog dialog)
    {
        QObject* popup = nullptr;
        switch (dialog) {
        case GridSetup:
            click(m_window, namedItem(gridView(), "editGridSettings"));
            popup = child(gridView(), "setup");
            break;
        case GaugeSettings: {
            // The edit button shows while the pointer is over the gauge.
            QQuickItem* editButton = qobject_cast<QQuickItem*>(child(gauge(0), "editButton"));
            hover(m_window, gauge(0));
            if (!QTest::qWaitFor([&] { return editButton->isVisible(); }))
                return nullptr;
            click(m_window, editButton);
            popup = child(gauge(0), "settings");
            break;
        }
        case PlotSettings:
            click(m_window, namedItem(plot(0), "editPlotSettings"));
            popup = child(plot(0), "settingsPopup");
            break;
        case LoggingSetup:
            click(m_window, namedItem(loggingView(), "editLoggingSetup"));
            popup = child(loggingView(), "setup");
            break;
        }
        const QRectF window(0, 0, m_window->width(), m_window->height());
        const auto shown = [&] {
            QQuickItem* item = popup->property("opened").toBool() ? content(popup) : nullptr;
            return item && item->window() == m_window && !sceneRect(item).isEmpty() && window.contains(sceneRect(item));
        };
        if (!QTest::qWaitFor(shown)) {
            qWarning() << "dialog not shown in the window" << popup->property("opened")
                       << (content(popup) ? sceneRect(content(popup)) : QRectF());
            return nullptr;
        }
        return popup;
    }

    // The setup dialog, open, once its lists select the element at path.
    QObject* openSetup(Dialog dialog, const char* pathProperty, const QString& path)
    {
        QObject* popup = open(dialog);
        if (!popup || !QTest::qWaitFor([&] { return content(popup)->property(pathProperty).toString() == path; }))
            return nullptr;
        return popup;
    }

    // The item the dialog's loader made.
    static QQuickItem* content(QObject* popup)
    {
        return qobject_cast<QQuickItem*>(child(child(popup, "contentItem"), "item"));
    }

    void close(QObject* popup, Closing closing)
    {
        switch (closing) {
        case Escape: QTest::keyClick(m_window, Qt::Key_Escape); break;
        case PressOutside: {
            // The window's bottom-left corner, outside every dialog and the first plot.
            QTest::mouseClick(m_window, Qt::LeftButton, Qt::NoModifier, QPoint(4, m_window->height() - 4));
            break;
        }
        case CloseButton: click(m_window, namedItem(child(popup, "background"), "popupCloseButton")); break;
        }
        QTRY_VERIFY(!popup->property("visible").toBool());
    }

    // Opens the combo box and clicks its entry at index.
    void choose(QQuickItem* combo, int index)
    {
        QVERIFY(combo);
        click(m_window, combo);
        QObject* list = child(combo, "popup");
        QTRY_VERIFY(list->property("opened").toBool());
        QQuickItem* entry = nullptr;
        QTRY_VERIFY((entry = rowOf(child(list, "contentItem"), index)));
        click(m_window, entry);
        QTRY_VERIFY(!list->property("visible").toBool());
    }

    // Waits until the keyboard focus is in a text field.
    bool typing() const
    {
        return QTest::qWaitFor([&] {
            QQuickItem* focused = m_window->activeFocusItem();
            return focused && focused->inherits("QQuickTextInput");
        });
    }

    QVariant read(const QString& path) const { return m_app->config.read(path, ConfigurationPresenter::Client); }

    // The row of a list view at index, once it is made.
    static QQuickItem* rowOf(QObject* list, int index)
    {
        QQuickItem* row = nullptr;
        QMetaObject::invokeMethod(list, "itemAtIndex", Q_RETURN_ARG(QQuickItem*, row), Q_ARG(int, index));
        return row;
    }

private slots:
    void initTestCase()
    {
        startup::setIdentity();
        startup::loadFonts();
    }

    // A fresh window on the "plot+grid" layout: a page of two plots of
    // three channels left, a 2 by 2 grid of the next four right.
    void init()
    {
        QTest::failOnWarning(QRegularExpression(QStringLiteral("\\.qml|QWindow\\(0x0\\)")));
        m_app = std::make_unique<MainWindowFixture>();
        QVERIFY(m_app->channelManager.ready());
        m_channels = sim::VehicleSimulator(sim::TelemetryService::Options{}.channels).channelIds();
        makeLoggingPage(m_app->config, Plots, ChannelsPerPlot, m_channels);
        makeGrid(m_app->config, GridSide, GridSide, m_channels.mid(Plots * ChannelsPerPlot));
        m_app->settings.set_windowType0(QStringLiteral("plot+grid"));
        m_app->settings.set_liveDrawerClosed(true);
        QVERIFY((m_window = m_app->open()));
        QTRY_VERIFY(loggingView() && gridView());
        QTRY_VERIFY(cells() && cells()->property("count").toInt() == GridSide * GridSide);
        for (int i = 0; i < GridSide * GridSide; ++i)
            QTRY_VERIFY(gauge(i));
        QTRY_VERIFY(panes() && panes()->property("count").toInt() == Plots);
        for (int p = 0; p < Plots; ++p)
            QTRY_VERIFY(plot(p));
    }

    void cleanup()
    {
        m_window = nullptr;
        m_app.reset();
    }

    void closingWithoutAChangeLosesNothing_data()
    {
        QTest::addColumn<int>("dialog");
        QTest::addColumn<int>("closing");
        // Text typed into the dialog's filter and left there unconfirmed.
        QTest::addColumn<QString>("typed");
        QTest::newRow("grid setup, Escape") << int(GridSetup) << int(Escape) << QString();
        QTest::newRow("grid setup, press outside") << int(GridSetup) << int(PressOutside) << QString();
        QTest::newRow("gauge settings, channel list filtered, Escape")
            << int(GaugeSettings) << int(Escape) << QStringLiteral("a");
        QTest::newRow("plot settings, filter typed, Escape") << int(PlotSettings) << int(Escape) << QStringLiteral("a");
        QTest::newRow("plot settings, press outside") << int(PlotSettings) << int(PressOutside) << QString();
        QTest::newRow("logging setup, close button") << int(LoggingSetup) << int(CloseButton) << QString();
    }

    void closingWithoutAChangeLosesNothing()
    {
        QFETCH(int, dialog);
        QFETCH(int, closing);
        QFETCH(QString, typed);
        const QString document = clientBytes(m_app->config);
        const QStringList shown = pageState();

        QObject* popup = open(Dialog(dialog));
        QVERIFY(popup);
        if (!typed.isEmpty()) {
            // The gauge's channel picker opens its list, whose filter takes the keys.
            if (dialog == GaugeSettings)
                click(m_window, content(popup));
            QVERIFY(typing());
            typeText(m_window, typed);
            if (dialog == GaugeSettings)
                QTest::keyClick(m_window, Qt::Key_Escape);
        }
        close(popup, Closing(closing));

        QCOMPARE(pageState(), shown);
        QCOMPARE(clientBytes(m_app->config), document);
    }

    // A y-axis maximum typed with the locale's decimal separator ("1,5"
    // under German) is 1.5 in the plot and in the stored "client.bin".
    void plotSettingsTakeADecimalAxisValue()
    {
        const QString field = QStringLiteral("loggingGroups[0].pages[0].components[0].timePlot.yAxisMaximum");
        QObject* popup = open(PlotSettings);
        QVERIFY(popup);
        QQuickItem* input = namedItem(content(popup), "yAxisMax");
        QVERIFY(input);
        click(m_window, input);
        QTest::keyClick(m_window, Qt::Key_A, Qt::ControlModifier);
        typeText(m_window, QStringLiteral("1") + QLocale().decimalPoint() + QStringLiteral("5"));
        QTest::keyClick(m_window, Qt::Key_Tab);
        close(popup, CloseButton);

        QCOMPARE(read(field).toDouble(), 1.5);
        QCOMPARE(plot(0)->property("valueMax").toDouble(), 1.5);
        QFile stored(QDir(m_app->dataFolder.path()).filePath(QStringLiteral("client.bin")));
        QVERIFY(stored.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromLatin1(stored.readAll().toHex()), clientBytes(m_app->config));
    }

    // Three rows and a new name, chosen and typed, reach the document and
    // the page; the first four gauges keep their channels.
    void gridSetupResizesAndRenamesTheGrid()
    {
        const QString grid = QStringLiteral("gridGroups[0].gridViews[0]");
        QObject* popup = openSetup(GridSetup, "gridPath", grid);
        QVERIFY(popup);
        QQuickItem* setup = content(popup);

        choose(namedItem(setup, "rows"), 2);
        typeInto(m_window, namedItem(setup, "gridName"), QStringLiteral("Pumps"));
        QTest::keyClick(m_window, Qt::Key_Return);
        close(popup, CloseButton);

        QCOMPARE(read(grid + QStringLiteral(".rows")).toInt(), 3);
        QCOMPARE(read(grid + QStringLiteral(".columns")).toInt(), GridSide);
        QCOMPARE(read(grid + QStringLiteral(".name")).toString(), QStringLiteral("Pumps"));
        QCOMPARE(m_app->config.size(grid + QStringLiteral(".components"), ConfigurationPresenter::Client), 6);
        QTRY_COMPARE(itemAt(child(gridView(), "gridTabs"), 0)->property("text").toString(), QStringLiteral("Pumps"));
        QTRY_COMPARE(cells()->property("count").toInt(), 6);
        for (int i = 0; i < 6; ++i) {
            QTRY_VERIFY(gauge(i));
            const quint32 expected = i < GridSide * GridSide ? m_channels.at(Plots * ChannelsPerPlot + i) : 0;
            QCOMPARE(gauge(i)->property("channelId").toUInt(), expected);
        }
        QCOMPARE(child(gauge(5), "valueText")->property("text").toString(), QStringLiteral("-"));
        // The changed layout is in the data folder's "client.bin" at once.
        QFile stored(QDir(m_app->dataFolder.path()).filePath(QStringLiteral("client.bin")));
        QVERIFY(stored.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromLatin1(stored.readAll().toHex()), clientBytes(m_app->config));
    }

    // A channel found by typing its name in the picker's list is the
    // gauge's channel at once, in the document and in the gauge's header.
    void gaugeSettingsPickAChannelByName()
    {
        const quint32 id = m_channels.at(20);
        const QString name = m_app->channelManager.name(id);
        const QString field = QStringLiteral("gridGroups[0].gridViews[0].components[0].numericalConfig.channelId");
        QObject* popup = open(GaugeSettings);
        QVERIFY(popup);

        click(m_window, content(popup));
        QVERIFY(typing());
        typeText(m_window, name);
        QTest::keyClick(m_window, Qt::Key_Return);
        QTRY_COMPARE(read(field).toUInt(), id);
        QCOMPARE(content(popup)->property("displayText").toString(), name);
        close(popup, Escape);

        QTRY_COMPARE(gauge(0)->property("channelId").toUInt(), id);
        QTRY_COMPARE(child(gauge(0), "headerText")->property("text").toString(), name);
        QVERIFY(!child(gauge(0), "editButton")->property("visible").toBool());
        QCOMPARE(gauge(1)->property("channelId").toUInt(), m_channels.at(Plots * ChannelsPerPlot + 1));
    }

    // A row of the live values drawer dragged onto the gauge settings'
    // channel field: the dialog stays open through the press in the drawer
    // and the gauge takes the channel; Escape still closes the dialog.
    void gaugeSettingsTakeADraggedLiveRow()
    {
        QObject* scene = m_window->rootObject();
        click(m_window, qobject_cast<QQuickItem*>(child(scene, "drawer")));
        QTRY_VERIFY(!m_app->settings.liveDrawerClosed());
        QVERIFY(mainwindow::connectFromFileMenu(m_window, scene, m_app->telemetry));
        QObject* list = child(child(scene, "liveDataPanel"), "list");
        const int channels = sim::TelemetryService::Options{}.channels;
        QTRY_VERIFY_WITH_TIMEOUT(list->property("count").toInt() == channels, 10000);
        // The stream held, so the rows stay where they are.
        m_app->service.setPaused(true);
        const QString field = QStringLiteral("gridGroups[0].gridViews[0].components[0].numericalConfig.channelId");

        QObject* popup = open(GaugeSettings);
        QVERIFY(popup);
        QQuickItem* picker = content(popup);
        QQuickItem* row = rowOf(list, 2);
        QVERIFY(row);
        const quint32 id = row->property("channelID").toUInt();
        QVERIFY(id != gauge(0)->property("channelId").toUInt());
        auto* name = qobject_cast<QQuickItem*>(child(row, "nameBox"));
        QVERIFY(name);
        drag(m_window, centreOf(name), centreOf(picker));
        QTRY_COMPARE(read(field).toUInt(), id);
        QVERIFY(popup->property("opened").toBool());
        QCOMPARE(content(popup), picker);
        QCOMPARE(picker->property("displayText").toString(), m_app->channelManager.name(id));
        close(popup, Escape);
        QTRY_COMPARE(gauge(0)->property("channelId").toUInt(), id);

        // A press elsewhere outside still closes it.
        popup = open(GaugeSettings);
        QVERIFY(popup);
        close(popup, PressOutside);
        m_app->telemetry.disconnect();
        QTRY_VERIFY(!m_app->telemetry.connected());
    }

    // Quick-add: a channel added by its name and Return, the first one
    // removed with its button; the later channels move up one slot, and the
    // document, the plot and its legend follow when the dialog closes.
    void plotSettingsAddAndRemoveChannels()
    {
        const quint32 added = m_channels.at(30);
        const QString path = QStringLiteral("loggingGroups[0].pages[0].components[0].timePlot.channelId%1");
        QObject* popup = open(PlotSettings);
        QVERIFY(popup);
        QQuickItem* setup = content(popup);
        QObject* selected = child(setup, "selectedList");
        QTRY_COMPARE(selected->property("count").toInt(), ChannelsPerPlot);

        // The filter has the focus as the dialog opens.
        QVERIFY(typing());
        typeText(m_window, m_app->channelManager.name(added));
        QTest::keyClick(m_window, Qt::Key_Return);
        QTRY_COMPARE(selected->property("count").toInt(), ChannelsPerPlot + 1);
        QQuickItem* first = nullptr;
        QTRY_VERIFY((first = rowOf(selected, 0)));
        click(m_window, namedItem(first, "removeChannel"));
        QTRY_COMPARE(selected->property("count").toInt(), ChannelsPerPlot);
        close(popup, CloseButton);

        const IdList expected{m_channels.at(1), m_channels.at(2), added, 0, 0, 0, 0, 0};
        for (int slot = 0; slot < 8; ++slot)
            QCOMPARE(read(path.arg(slot + 1)).toUInt(), expected.at(slot));
        QCOMPARE(plot(0)->property("plottedIds").value<IdList>(), expected);
        QObject* rows = child(child(plot(0), "legend"), "rows");
        QTRY_COMPARE(rows->property("count").toInt(), ChannelsPerPlot);
        for (int row = 0; row < ChannelsPerPlot; ++row) {
            QObject* legendRow = itemAt(rows, row);
            QCOMPARE(legendRow->property("channelId").toUInt(), expected.at(row));
            QVERIFY(child(legendRow, "nameText")
                        ->property("text")
                        .toString()
                        .startsWith(m_app->channelManager.name(expected.at(row))));
        }
        const IdList second = plot(1)->property("plottedIds").value<IdList>();
        QCOMPARE(second.mid(0, ChannelsPerPlot), m_channels.mid(ChannelsPerPlot, ChannelsPerPlot));
    }

    // Quick-add by keys: Return adds the highlighted row, also right after
    // typing, and the highlight then rests on the row that took the added
    // one's place, so Down and Return pass over nothing.
    void plotSettingsQuickAddByKeys()
    {
        QObject* popup = open(PlotSettings);
        QVERIFY(popup);
        QQuickItem* setup = content(popup);
        QObject* available = child(setup, "availableList");
        auto* filter = qobject_cast<QAbstractItemModel*>(child(available, "model"));
        QVERIFY(filter);
        const auto call = [](QObject* object, const char* function, const QVariant& argument) {
            QVariant result;
            QMetaObject::invokeMethod(object, function, Q_RETURN_ARG(QVariant, result), Q_ARG(QVariant, argument));
            return result;
        };
        const auto idAt = [&](int row) { return call(available, "idAt", row).toUInt(); };
        const auto highlighted = [&] { return idAt(available->property("currentIndex").toInt()); };
        // The rows the list shows, in order.
        const auto shown = [&] {
            QList<quint32> ids;
            for (int row = 0; row < filter->rowCount(); ++row) {
                if (call(setup, "_isShown", idAt(row)).toBool())
                    ids << idAt(row);
            }
            return ids;
        };
        const auto selected = [&] {
            QList<quint32> ids;
            for (const QVariant& id : setup->property("selectedIds").toList())
                ids << id.toUInt();
            return ids;
        };
        const QString pattern = QStringLiteral("Exhaust Temperature");
        QVERIFY(typing());

        // Return at once, while the filter has not yet left out the other rows.
        QSignalSpy relaid(filter, &QAbstractItemModel::layoutChanged);
        typeText(m_window, pattern);
        const quint32 first = highlighted();
        QVERIFY(m_app->channelManager.name(first).startsWith(pattern));
        QList<quint32> rows = shown();
        const quint32 taking = rows.at(rows.indexOf(first) + 1);
        QTest::keyClick(m_window, Qt::Key_Return);
        QCOMPARE(selected().mid(ChannelsPerPlot), QList<quint32>{first});
        QCOMPARE(highlighted(), taking);
        // The filter's pattern comes into force a moment later; the highlight stays.
        if (relaid.isEmpty())
            relaid.wait(2000);
        QTRY_VERIFY(!shown().contains(first));
        QCOMPARE(highlighted(), taking);
        for (const quint32 id : shown())
            QVERIFY2(m_app->channelManager.name(id).contains(pattern), qPrintable(m_app->channelManager.name(id)));

        // Down twice and Return add the row two below; then Return adds the
        // one that moved up into its place.
        rows = shown();
        const int at = rows.indexOf(highlighted());
        QVERIFY(at >= 0 && at + 3 < rows.size());
        QTest::keyClick(m_window, Qt::Key_Down);
        QTest::keyClick(m_window, Qt::Key_Down);
        QCOMPARE(highlighted(), rows.at(at + 2));
        QTest::keyClick(m_window, Qt::Key_Return);
        QCOMPARE(highlighted(), rows.at(at + 3));
        QTest::keyClick(m_window, Qt::Key_Return);
        QCOMPARE(selected().mid(ChannelsPerPlot), (QList<quint32>{first, rows.at(at + 2), rows.at(at + 3)}));
        QCOMPARE(highlighted(), rows.at(at + 4 < rows.size() ? at + 4 : at + 1));
        const QList<quint32> chosen = selected();
        close(popup, CloseButton);

        const IdList ids = plot(0)->property("plottedIds").value<IdList>();
        QCOMPARE(ids.mid(0, ChannelsPerPlot + 3), chosen);
        QCOMPARE(read(QStringLiteral("loggingGroups[0].pages[0].components[0].timePlot.channelId5")).toUInt(),
                 rows.at(at + 2));
    }

    // A third plot chosen in the plot count: the page shows it empty under
    // the two that keep their channels.
    void loggingSetupAddsAPlot()
    {
        const QString page = QStringLiteral("loggingGroups[0].pages[0]");
        QObject* popup = openSetup(LoggingSetup, "pagePath", page);
        QVERIFY(popup);
        QQuickItem* setup = content(popup);

        choose(namedItem(setup, "plotCount"), 3);
        close(popup, Escape);

        QCOMPARE(m_app->config.size(page + QStringLiteral(".components"), ConfigurationPresenter::Client), 3);
        QCOMPARE(read(page + QStringLiteral(".components[2].type")).toInt(), 7);
        QTRY_COMPARE(panes()->property("count").toInt(), 3);
        for (int p = 0; p < 3; ++p)
            QTRY_VERIFY(plot(p));
        for (int p = 0; p < Plots; ++p)
            QCOMPARE(plot(p)->property("plottedIds").value<IdList>().mid(0, ChannelsPerPlot),
                     m_channels.mid(p * ChannelsPerPlot, ChannelsPerPlot));
        QCOMPARE(plot(2)->property("plottedIds").value<IdList>(), IdList(8, 0));
    }
};

VIRELOOP_TEST_MAIN(TstSetupDialogs)
#include "tst_setupdialogs.moc"
