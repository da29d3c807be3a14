/*
 * Tests how the plot view reacts to its data sources, its configuration and the channel catalogue,
 * without drawing anything. A source announces an update with a reason, and the view then decides
 * whether to schedule a repaint and whether to look up decimal places again. Repaints are read
 * from the dirty flags in Qt Quick's private item data, so a test clears the flags, triggers one
 * event and looks at them. Connections and deletion order are covered as well, since a view does
 * not own the objects it is given.
 */
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QSignalSpy>
#include <QTest>

#include <memory>

#include <QtQuick/private/qquickitem_p.h>

#include "PlotTestSources.h"
#include "TestEnvironment.h"
#include "view/plotxyview/PlotXYView.h"

namespace {

// Whether update() was called since the flag was last cleared.
bool repaintScheduled(QQuickItem& item)
{
    // update() marks the item's content as dirty. These views have no window, so no frame is drawn
    // that would reset the mark.
    return QQuickItemPrivate::get(&item)->dirtyAttributes & QQuickItemPrivate::Content;
}

void clearRepaint(QQuickItem& item)
{
    // Called after the setup, because setters may have scheduled a repaint of their own.
    QQuickItemPrivate::get(&item)->dirtyAttributes = 0;
}

} // namespace

class TstPlotView : public QObject
{
    Q_OBJECT

private slots:
    void defaults()
    {
        PlotXYView view;
        QVERIFY(view.mirrorVertically());
        QVERIFY(view.textureFollowsItemSize());
        QCOMPARE(view.backgroundColor(), QColor(Qt::black));
        QCOMPARE(view.foregroundColor(), QColor(Qt::white));
        QCOMPARE(view.cursorColor(), QColor(Qt::yellow));
        QCOMPARE(view.focusColor(), QColor(Qt::blue));
        QVERIFY(view.realTimeTracesVisible() && !view.referenceBestTracesVisible() && view.showLegend());
        QCOMPARE(view.dataLineWidth(), 1);
        QCOMPARE(view.plottingSurfaceRect(), QRect());
        QCOMPARE(view.acceptedMouseButtons(), Qt::LeftButton | Qt::RightButton);
        QVERIFY(view.acceptHoverEvents());
    }

    void skipRule_data()
    {
        QTest::addColumn<bool>("realTime");
        QTest::addColumn<int>("indexes");
        QTest::addColumn<int>("reason");
        QTest::addColumn<bool>("visible");
        QTest::addColumn<bool>("repaint");
        // While real-time traces are hidden, new data and window updates need no repaint, provided
        // the indexes are not 0. Cursor and pan updates still do.
        QTest::newRow("hidden traces, new data") << false << 1 << int(PlotDataSource::UPDATE_NEW_DATA) << true << false;
        QTest::newRow("hidden traces, window") << false << 1 << int(PlotDataSource::UPDATE_WINDOW) << true << false;
        QTest::newRow("hidden traces, cursor") << false << 1 << int(PlotDataSource::UPDATE_CURSOR) << true << true;
        QTest::newRow("hidden traces, pan") << false << 1 << int(PlotDataSource::UPDATE_PAN_ZOOM) << true << true;
        // The same update as in the first row, but one index at 0 is enough to bring the repaint
        // back.
        QTest::newRow("an index at 0") << false << 0 << int(PlotDataSource::UPDATE_NEW_DATA) << true << true;
        QTest::newRow("traces shown") << true << 1 << int(PlotDataSource::UPDATE_NEW_DATA) << true << true;
        // An invisible view does not repaint, whatever the reason or index.
        QTest::newRow("invisible") << true << 0 << int(PlotDataSource::UPDATE_CURSOR) << false << false;
        QTest::newRow("invisible, static data")
            << true << 0 << int(PlotDataSource::UPDATE_STATIC_DATA) << false << false;
    }
    void skipRule()
    {
        QFETCH(bool, realTime);
        QFETCH(int, indexes);
        QFETCH(int, reason);
        QFETCH(bool, visible);
        QFETCH(bool, repaint);
        RecordingSource source;
        PlotXYView view;
        view.set_plotData(&source);
        view.set_realTimeTracesVisible(realTime);
        // Legend and cursor index stay at 1, so the selected index from the table alone decides
        // whether one of them is 0.
        view.set_legendDataIndex(1);
        view.set_cursorDataIndex(1);
        view.set_selectedDataIndex(indexes);
        view.setVisible(visible);
        clearRepaint(view);
        source.announce(PlotDataSource::PlotUpdateReason(reason));
        QCOMPARE(repaintScheduled(view), repaint);
    }

    // A source set twice, or as both sources, reacts once per signal; a
    // replaced source stays connected.
    void uniqueConnections()
    {
        FakeCatalogue catalogue;
        QQmlEngine engine;
        engine.rootContext()->setContextProperty(QStringLiteral("channelManager"), &catalogue);
        PlotConfig config;
        PlotXYView view;
        // A view built in C++ has no QML context of its own, and the catalogue is looked up there.
        QQmlEngine::setContextForObject(&view, engine.rootContext());
        view.set_plotConfig(&config);
        RecordingSource first;
        RecordingSource second;
        view.set_plotData(&first);
        QVERIFY(!view.set_plotData(&first));
        // Removing and setting the source again, then using it in both roles, must not add a
        // second connection.
        view.set_plotData(nullptr);
        view.set_plotData(&first);
        view.set_plotDataSecondary(&first);
        // One x row and eight y rows are looked up per static data update. A doubled connection
        // would give 18 after the first announcement.
        const int rows = 9;
        first.announce(PlotDataSource::UPDATE_STATIC_DATA);
        QCOMPARE(catalogue.asked, rows);

        view.set_plotData(&second);
        view.set_plotDataSecondary(nullptr);
        first.announce(PlotDataSource::UPDATE_STATIC_DATA);
        // The first source is no longer set in either role but still triggers a lookup, as
        // replacing it does not disconnect it.
        QCOMPARE(catalogue.asked, 2 * rows);
        second.announce(PlotDataSource::UPDATE_STATIC_DATA);
        QCOMPARE(catalogue.asked, 3 * rows);

        // Configuration changes repaint, once however often it was set.
        view.set_plotConfig(nullptr);
        view.set_plotConfig(&config);
        clearRepaint(view);
        config.notifyPlotsOfChange();
        QVERIFY(repaintScheduled(view));

        // Colours alone do not repaint.
        clearRepaint(view);
        view.set_backgroundColor(Qt::red);
        QVERIFY(!repaintScheduled(view));
        // A colour change therefore needs an explicit repaint() to be seen.
        view.repaint();
        QVERIFY(repaintScheduled(view));
    }

    // Decimal places follow the catalogue found in the QML context, except
    // where a row overrides it.
    void decimalPlacesFromTheCatalogue()
    {
        FakeCatalogue catalogue;
        // Maps a series id to its decimal places.
        catalogue.places = {{11, 4}, {12, 0}, {13, 5}};
        QQmlEngine engine;
        engine.rootContext()->setContextProperty(QStringLiteral("channelManager"), &catalogue);
        PlotConfig config;
        config.getXSeriesConfig(0)->set_seriesId(11);
        config.getYSeriesConfig(0)->set_seriesId(12);
        config.getYSeriesConfig(1)->set_seriesId(13);
        // Id 13 is listed with 5 places, but the override keeps this row at its default of 3.
        config.getYSeriesConfig(1)->set_overrideChannelManager(true);
        config.zSeries()->resizeElements(1, &config);
        config.zSeries()->element(0)->set_seriesId(11);
        engine.rootContext()->setContextProperty(QStringLiteral("testConfig"), &config);
        // The type has to be registered before the component text that imports it is compiled.
        qmlRegisterType<PlotXYView>("Korvan", 1, 0, "PlotXYView");

        QSignalSpy updated(&config, &PlotConfig::updated);
        QSignalSpy placesChanged(config.getXSeriesConfig(0), &PlotSeriesConfig::decPlacesChanged);
        QQmlComponent component(&engine);
        component.setData("import Korvan 1.0\nPlotXYView { plotConfig: testConfig }", QUrl());
        std::unique_ptr<QObject> view(component.create());
        QVERIFY2(view, qPrintable(component.errorString()));
        QCOMPARE(config.getXSeriesConfig(0)->decPlaces(), 4u);
        QCOMPARE(placesChanged.count(), 1);
        QCOMPARE(config.getYSeriesConfig(0)->decPlaces(), 0u);
        QCOMPARE(config.getYSeriesConfig(1)->decPlaces(), 3u);
        // This row still has id 0, which is not in the table, and ends at 1 rather than at its
        // default 3.
        QCOMPARE(config.getYSeriesConfig(2)->decPlaces(), 1u);
        // Id 11 would give 4; z rows are not looked up.
        QCOMPARE(config.zSeries()->element(0)->decPlaces(), 3u);
        // The new decimal places are set on the rows without raising updated, so the lookup does
        // not announce a configuration change.
        QCOMPARE(updated.count(), 0);

        // Again on static data, also while invisible.
        catalogue.places[12] = 6;
        RecordingSource source;
        auto* plot = qobject_cast<PlotXYView*>(view.get());
        plot->set_plotData(&source);
        plot->setVisible(false);
        source.announce(PlotDataSource::UPDATE_STATIC_DATA);
        QCOMPARE(config.getYSeriesConfig(0)->decPlaces(), 6u);

        // Without a catalogue nothing changes.
        QObject::disconnect(&source, nullptr, plot, nullptr);
        PlotXYView bare;
        bare.set_plotData(&source);
        bare.set_plotConfig(&config);
        catalogue.places[12] = 2;
        source.announce(PlotDataSource::UPDATE_STATIC_DATA);
        QCOMPARE(config.getYSeriesConfig(0)->decPlaces(), 6u);
    }

    // The configuration and sources may go first.
    void deletedConfigurationAndSources()
    {
        PlotXYView view;
        auto config = std::make_unique<PlotConfig>();
        auto source = std::make_unique<RecordingSource>();
        view.set_plotConfig(config.get());
        view.set_plotData(source.get());
        view.set_plotDataSecondary(source.get());
        // The view still holds all three pointers at this point, so its getters must turn to null
        // when the objects go.
        config.reset();
        source.reset();
        QCOMPARE(view.plotConfig(), nullptr);
        QCOMPARE(view.plotData(), nullptr);
        QCOMPARE(view.plotDataSecondary(), nullptr);
    }
};

VIRELOOP_TEST_MAIN(TstPlotView)
#include "tst_plotview.moc"
