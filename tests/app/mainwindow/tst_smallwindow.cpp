// The program's window at its smallest size, 960 by 540, against the local
// telemetry service: the track page fits the simulator's GPX course to the
// page and keeps the vehicle's marker inside it, and the plots of the
// "plot+grid" layout keep their legends' value column. The checks read
// geometry and compare pictures of the window with themselves, so fonts
// and the machine's speed do not matter.
#include <QRegularExpression>
#include <QTest>
#include <QUrl>

#include "ClientLayouts.h"
#include "MainWindowFixture.h"
#include "Startup.h"
#include "TestEnvironment.h"

using namespace mainwindow;
using namespace vireloop::test;

namespace {

const QSize kSmall(960, 540);

// Calls the QML item's own toScreen by name. A QML function without typed parameters takes and
// returns QVariant, so both arguments and the result are wrapped as such. Longitude goes first,
// then latitude, and the point comes back as a map with x and y.
QPointF toScreen(QObject* view, double lon, double lat)
{
    QVariant result;
    QMetaObject::invokeMethod(view, "toScreen", Q_RETURN_ARG(QVariant, result), Q_ARG(QVariant, lon),
                              Q_ARG(QVariant, lat));
    const QVariantMap point = result.toMap();
    return {point.value("x").toDouble(), point.value("y").toDouble()};
}

// Adds up the red, green and blue differences and leaves alpha out. The limit is exclusive: 10 off
// in each channel makes 30, which is near at a tolerance of 40 but not at 30.
bool near(QColor a, QColor b, int tolerance)
{
    return qAbs(a.red() - b.red()) + qAbs(a.green() - b.green()) + qAbs(a.blue() - b.blue()) < tolerance;
}

// Pixels of picture outside rect that are near color but were not in before.
int newPixelsOutside(const QImage& before, const QImage& picture, const QRect& rect, QColor color)
{
    int count = 0;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            if (rect.contains(x, y))
                continue;
            // Both pictures must have the same size, since one x, y indexes both. A spot that had
            // this colour in the earlier picture too is not counted, so fixed parts of the window
            // in a similar colour do not matter.
            count += near(picture.pixelColor(x, y), color, 40) && !near(before.pixelColor(x, y), color, 40) ? 1 : 0;
        }
    }
    return count;
}

// Pixels of rect in picture that differ from background.
int markedPixels(const QImage& picture, const QRect& rect, QColor background)
{
    int count = 0;
    // QRect's bottom and right are the last row and column inside it, hence the <=: top 10 with
    // height 5 covers rows 10 to 14. An empty rect gives 0.
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        for (int x = rect.left(); x <= rect.right(); ++x)
            count += near(picture.pixelColor(x, y), background, 30) ? 0 : 1;
    }
    return count;
}

// A resize may take effect only after events are handled, and the scene is laid out from the
// content item, so both sizes must have arrived before geometry is read. Returns false if they do
// not in time.
bool shrink(QQuickWindow* window)
{
    window->resize(kSmall);
    return QTest::qWaitFor([&] { return window->size() == kSmall && window->contentItem()->size() == QSizeF(kSmall); });
}

} // namespace

// Each test builds its own fixture and window, shrinks the window, connects through the file menu,
// and disconnects before the fixture goes out of scope.
class TstSmallWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        startup::setIdentity();
        startup::loadFonts();
    }

    void trackPageFitsTheCourseAndKeepsTheMarker()
    {
        // Set before the window is made, so that warnings from loading the QML count too. Qt Test
        // drops the pattern after each test function, which is why the other test sets it again.
        QTest::failOnWarning(QRegularExpression(QStringLiteral("\\.qml")));
        MainWindowFixture app;
        QVERIFY2(app.listening, qPrintable(app.service.errorString()));
        // The page kind and the course are set before the window opens, so it starts with them.
        app.settings.set_windowType0(QStringLiteral("track"));
        app.settings.set_gpxFilePath(
            QUrl::fromLocalFile(QStringLiteral(VIRELOOP_COURSE_DIR "/vireloop-ring.gpx")).toString());
        KvQuickView* window = app.open();
        QVERIFY(window);
        QObject* scene = window->rootObject();
        QQuickItem* view = nullptr;
        QTRY_VERIFY((view = qobject_cast<QQuickItem*>(child(child(scene, "pageArea"), "page"))));
        QCOMPARE(view->objectName(), QStringLiteral("TrackView"));
        const QVariantList points = view->property("gpxPoints").toList();
        QVERIFY(points.size() > 3);
        QVERIFY(shrink(window));

        // Every point of the course lies inside the page.
        const QRectF page(0, 0, view->width(), view->height());
        // The points are compared in the view's own coordinates, so the page starts at 0, 0
        // wherever it sits in the window.
        for (const QVariant& point : points) {
            const QVariantMap p = point.toMap();
            const QPointF at = toScreen(view, p.value("lon").toDouble(), p.value("lat").toDouble());
            QVERIFY2(page.contains(at), qPrintable(QStringLiteral("%1,%2 in %3 by %4")
                                                       .arg(at.x()).arg(at.y()).arg(page.width()).arg(page.height())));
        }

        QVERIFY(connectFromFileMenu(window, scene, app.telemetry));
        auto* marker = qobject_cast<QQuickItem*>(child(view, "vehicleMarker"));
        QTRY_VERIFY_WITH_TIMEOUT(marker->isVisible(), 10000);
        QObject* toasts = child(child(scene, "toastOverlay"), "toasts");
        // A toast that came or went between two pictures would change pixels outside the page, so
        // the pictures wait until none is left.
        QTRY_VERIFY_WITH_TIMEOUT(toasts->property("count").toInt() == 0, 15000);
        const QRect pageOnScreen = sceneRect(view).toAlignedRect();
        // Without a strip above the page, the pixel check could not notice a marker drawn over
        // what lies there.
        QVERIFY(pageOnScreen.top() > 0);
        const QColor markerColor = marker->property("color").value<QColor>();
        // The marker stays in the page while it moves: outside the page, the
        // menu bar above included, no pixel takes its colour between two
        // pictures, and it shows inside.
        QImage last = window->grabWindow();
        for (int picture = 0; picture < 3; ++picture) {
            const QPointF at = marker->position();
            // Waits until the marker has moved more than 10 units from where this round began, so
            // that successive pictures show it in different places.
            QTRY_VERIFY_WITH_TIMEOUT(QLineF(marker->position(), at).length() > 10, 10000);
            QVERIFY(sceneRect(view).contains(sceneRect(marker)));
            const QImage shown = window->grabWindow();
            QCOMPARE(newPixelsOutside(last, shown, pageOnScreen, markerColor), 0);
            // The same comparison with the pictures swapped: the first finds marker colour that
            // appeared outside the page, this one colour that was there before and has gone.
            QCOMPARE(newPixelsOutside(shown, last, pageOnScreen, markerColor), 0);
            QVERIFY(markedPixels(shown, sceneRect(marker).toAlignedRect(), view->property("color").value<QColor>()) > 100);
            last = shown;
        }
        // The connection is closed and seen to be closed while the fixture still exists.
        app.telemetry.disconnect();
        QTRY_VERIFY(!app.telemetry.connected());
    }

    void plotAndGridKeepTheLegendValues()
    {
        QTest::failOnWarning(QRegularExpression(QStringLiteral("\\.qml")));
        MainWindowFixture app;
        QVERIFY2(app.listening, qPrintable(app.service.errorString()));
        const QList<quint32> channels = sim::VehicleSimulator(sim::TelemetryService::Options{}.channels).channelIds();
        constexpr int Plots = 2;
        constexpr int PerPlot = 3;
        makeLoggingPage(app.config, Plots, PerPlot, channels);
        // The plots take the first 2 * 3 = 6 channels, so the grid's channels start at index 6.
        makeGrid(app.config, 2, 2, channels.mid(Plots * PerPlot));
        app.settings.set_windowType0(QStringLiteral("plot+grid"));
        KvQuickView* window = app.open();
        QVERIFY(window);
        QVERIFY(shrink(window));
        QObject* scene = window->rootObject();
        QObject* panes = nullptr;
        QTRY_VERIFY(
            (panes = child(child(child(child(child(scene, "pageArea"), "page"), "leftPage"), "groupView"), "panes")));
        QTRY_COMPARE(panes->property("count").toInt(), Plots);
        QVERIFY(connectFromFileMenu(window, scene, app.telemetry));

        for (int p = 0; p < Plots; ++p) {
            QQuickItem* plot = nullptr;
            QTRY_VERIFY(
                (plot = qobject_cast<QQuickItem*>(child(child(child(itemAt(panes, p), "component"), "item"), "plot"))));
            QQuickItem* legend = nullptr;
            QTRY_VERIFY((legend = qobject_cast<QQuickItem*>(child(plot, "legend"))));
            QObject* rows = child(legend, "rows");
            QTRY_COMPARE(rows->property("count").toInt(), PerPlot);
            for (int row = 0; row < PerPlot; ++row) {
                auto* value = qobject_cast<QQuickItem*>(child(itemAt(rows, row), "valueText"));
                auto* name = qobject_cast<QQuickItem*>(child(itemAt(rows, row), "nameText"));
                // The value text is "-" until a value has arrived, and measuring that dash would
                // say nothing about the room a number needs.
                QTRY_VERIFY_WITH_TIMEOUT(value->property("text").toString() != QStringLiteral("-"), 10000);
                QVERIFY(value->width() > 0 && value->height() > 0);
                // Width and height alone would also hold for a value pushed past the edge, so its
                // rectangle must lie inside both the plot and the legend.
                QVERIFY2(sceneRect(plot).contains(sceneRect(value)) && sceneRect(legend).contains(sceneRect(value)),
                         qPrintable(QStringLiteral("row %1 of plot %2").arg(row).arg(p)));
                // The name must end where the value begins or before it, so a long name cannot run
                // into the number.
                QVERIFY(sceneRect(name).right() <= sceneRect(value).left());
            }
            // The value column is drawn: the picture differs from the legend's
            // background where the values stand.
            const QImage picture = window->grabWindow();
            const QRect box = sceneRect(legend).toAlignedRect();
            // Sampled two pixels in from the legend's bottom-left corner, which has to be a spot
            // free of border and text.
            const QColor background = picture.pixelColor(box.left() + 2, box.bottom() - 2);
            for (int row = 0; row < PerPlot; ++row) {
                auto* value = qobject_cast<QQuickItem*>(child(itemAt(rows, row), "valueText"));
                QVERIFY(markedPixels(picture, sceneRect(value).toAlignedRect(), background) > 3);
            }
        }
        app.telemetry.disconnect();
        QTRY_VERIFY(!app.telemetry.connected());
    }
};

VIRELOOP_TEST_MAIN(TstSmallWindow)
#include "tst_smallwindow.moc"
