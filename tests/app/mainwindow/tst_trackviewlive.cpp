// The track page in the program's window against the local telemetry
// service: the simulator's course chosen as the track file, a connection,
// and the vehicle's marker moving round the course.
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

#include "MainWindowFixture.h"
#include "Startup.h"
#include "TestEnvironment.h"

using namespace mainwindow;
using namespace vireloop::test;

namespace {

// The directory macro must expand to a string literal, because it is joined to the file name at
// compile time.
const QString kCourse = QStringLiteral(VIRELOOP_COURSE_DIR "/vireloop-ring.geojson");

// Longitude and latitude bounds of the course file's outline.
QRectF outlineBounds()
{
    QFile file(kCourse);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QJsonArray features = QJsonDocument::fromJson(file.readAll()).object().value("features").toArray();
    // The bounds start inverted, so the first position replaces all four. If no outline feature is
    // found they stay that way, the width comes to -360, and the caller's check on width and
    // height fails.
    double minLon = 180, maxLon = -180, minLat = 90, maxLat = -90;
    for (const QJsonValue& feature : features) {
        if (feature["properties"]["Name"].toString() != QLatin1String("Track Outline"))
            continue;
        // The coordinates are read as a flat list of longitude and latitude pairs, as a LineString
        // has them. The rings of a Polygon lie one level deeper, and their positions would read as
        // zeros.
        for (const QJsonValue& position : feature["geometry"]["coordinates"].toArray()) {
            minLon = std::min(minLon, position[0].toDouble());
            maxLon = std::max(maxLon, position[0].toDouble());
            minLat = std::min(minLat, position[1].toDouble());
            maxLat = std::max(maxLat, position[1].toDouble());
        }
    }
    // The top of this rectangle is the lowest latitude, so its y axis runs north, opposite to the
    // screen's.
    return QRectF(QPointF(minLon, minLat), QPointF(maxLon, maxLat));
}

// Calls the page's own QML function, so the test uses the same mapping as the view. Arguments and
// result travel as QVariant, the type QML functions take for untyped parameters. If the call
// fails, the result stays empty and the point is (0, 0).
QPointF toScreen(QObject* view, double lon, double lat)
{
    QVariant result;
    QMetaObject::invokeMethod(view, "toScreen", Q_RETURN_ARG(QVariant, result), Q_ARG(QVariant, lon),
                              Q_ARG(QVariant, lat));
    const QVariantMap point = result.toMap();
    return {point.value("x").toDouble(), point.value("y").toDouble()};
}

// The middle of an item in its parent's coordinates.
QPointF centreInParent(const QQuickItem* item)
{
    return {item->x() + item->width() / 2, item->y() + item->height() / 2};
}

} // namespace

class TstTrackViewLive : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        startup::setIdentity();
        startup::loadFonts();
    }

    void theMarkerMovesRoundTheChosenCourse()
    {
        // Any warning that mentions a .qml file fails the test. This comes before the fixture, so
        // warnings raised while the window loads count too.
        QTest::failOnWarning(QRegularExpression(QStringLiteral("\\.qml")));
        MainWindowFixture app;
        QVERIFY2(app.listening, qPrintable(app.service.errorString()));
        // Set before the window opens, so that the page found below is already the track page.
        app.settings.set_windowType0(QStringLiteral("track"));
        KvQuickView* window = app.open();
        QVERIFY(window);
        QObject* scene = window->rootObject();
        QObject* mainMenu = child(scene, "mainMenu");
        QObject* view = nullptr;
        // The page may not exist yet when the window opens, so the lookup is repeated. The
        // assignment inside the condition leaves the found page in view.
        QTRY_VERIFY((view = child(child(scene, "pageArea"), "page")));
        QCOMPARE(view->objectName(), QStringLiteral("TrackView"));

        // The View menu's choice of a track file.
        QVERIFY(QMetaObject::invokeMethod(mainMenu, "chooseTrackFile",
                                          Q_ARG(QVariant, QVariant(QUrl::fromLocalFile(kCourse)))));
        // The setting holds the file as URL text, so it is turned back into a local path for the
        // comparison.
        QCOMPARE(QUrl(app.settings.trackMapGeoJsonFilePath()).toLocalFile(), kCourse);
        QTRY_COMPARE(view->property("trackName").toString(), QStringLiteral("Vireloop Ring"));
        auto* marker = qobject_cast<QQuickItem*>(child(view, "vehicleMarker"));
        QVERIFY(marker);
        // The marker must be hidden before the connection, otherwise its later visibility would
        // prove nothing.
        QVERIFY(!marker->isVisible());

        QVERIFY(connectFromFileMenu(window, scene, app.telemetry));

        // The marker appears, moves, and stays inside the outline's bounds.
        QTRY_VERIFY_WITH_TIMEOUT(marker->isVisible(), 10000);
        const QRectF bounds = outlineBounds();
        QVERIFY(bounds.width() > 0 && bounds.height() > 0);
        const QPointF low = toScreen(view, bounds.left(), bounds.top());
        const QPointF high = toScreen(view, bounds.right(), bounds.bottom());
        // Screen y grows downwards and latitude upwards, so the top edge comes from the north-east
        // corner and the bottom from the south-west one. One pixel on each side absorbs rounding.
        const QRectF onScreen = QRectF(QPointF(low.x(), high.y()), QPointF(high.x(), low.y())).adjusted(-1, -1, 1, 1);
        const QPointF first = centreInParent(marker);
        QVERIFY2(onScreen.contains(first), qPrintable(QStringLiteral("%1,%2").arg(first.x()).arg(first.y())));
        // More than 2 pixels from a remembered point counts as movement. The next wait measures
        // from a new point, so the marker has to keep going.
        QTRY_VERIFY_WITH_TIMEOUT(QLineF(centreInParent(marker), first).length() > 2, 10000);
        const QPointF second = centreInParent(marker);
        QVERIFY(onScreen.contains(second));
        QTRY_VERIFY_WITH_TIMEOUT(QLineF(centreInParent(marker), second).length() > 2, 10000);
        QVERIFY(onScreen.contains(centreInParent(marker)));
        QVERIFY(child(view, "gearText")->property("text").toString().startsWith(QLatin1String("Gear: ")));
        QVERIFY(child(view, "gearText")->property("text").toString() != QLatin1String("Gear: N/A"));

        // The README's picture, once the connection toast is gone.
        QObject* toasts = child(child(scene, "toastOverlay"), "toasts");
        QTRY_VERIFY_WITH_TIMEOUT(toasts->property("count").toInt() == 0, 15000);
        // The marker must be over 20 pixels from the second point before the window is grabbed.
        QTRY_VERIFY_WITH_TIMEOUT(QLineF(centreInParent(marker), second).length() > 20, 10000);
        QVERIFY(window->grabWindow().save(QStringLiteral(VIRELOOP_SCREENSHOT)));
    }
};

VIRELOOP_TEST_MAIN(TstTrackViewLive)
#include "tst_trackviewlive.moc"
