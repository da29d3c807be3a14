// The simulator streams what the shipped channel database describes, so the
// live views show named values in their units and ranges.
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QTest>

#include <cmath>

#include "GpxFileParser.h"
#include "TestEnvironment.h"
#include "TelemetryService.h"
#include "VehicleSimulator.h"
#include "service/channels/ChannelManager.h"
#include "telemetry.pb.h"

namespace {

// The two channels that make up a position, in degrees. theTrackChannelsAreWithinTheDefaultCount
// checks that a default simulator has them.
constexpr quint32 latitudeId = 16779828u;
constexpr quint32 longitudeId = 16779829u;

// Metres between two positions near each other.
double metresBetween(QPointF a, QPointF b)
{
    // A degree of latitude is about 111320 m, so 0.001 degrees north is about 111 m. A degree of
    // longitude shrinks with the cosine of the latitude, to half of that at 60 degrees. The flat
    // formula holds for short distances only.
    const double north = (a.y() - b.y()) * 111320.0;
    const double east = (a.x() - b.x()) * 111320.0 * std::cos(a.y() * M_PI / 180);
    return std::hypot(north, east);
}

// The shipped map's outline as (longitude, latitude) points.
QList<QPointF> shippedOutline()
{
    // An unreadable file gives an empty list, as does one without the named feature. The callers
    // notice: one checks the size, and for the other metresFromOutline then returns infinity.
    QFile file(QStringLiteral(VIRELOOP_COURSE_DIR "/vireloop-ring.geojson"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QJsonArray features = QJsonDocument::fromJson(file.readAll()).object().value("features").toArray();
    for (const QJsonValue& feature : features) {
        if (feature["properties"]["Name"].toString() != QLatin1String("Track Outline"))
            continue;
        QList<QPointF> points;
        // GeoJSON puts the longitude first, so x is the longitude and y the latitude, as
        // metresBetween expects.
        for (const QJsonValue& position : feature["geometry"]["coordinates"].toArray())
            points.append({position[0].toDouble(), position[1].toDouble()});
        return points;
    }
    return {};
}

// Measures to the nearest point, not to the line between points: halfway between two points 4 m
// apart the result is 2 m, even on the line. Limits on the result have to allow for the spacing of
// the outline.
double metresFromOutline(const QList<QPointF>& outline, QPointF position)
{
    double nearest = HUGE_VAL;
    for (const QPointF& point : outline)
        nearest = std::min(nearest, metresBetween(point, position));
    return nearest;
}

} // namespace

// The catalogue is loaded once and then just looked up, while each test that needs a simulator
// makes its own, so the tests do not depend on each other's steps.
class TstVehicleSimulator : public QObject
{
    Q_OBJECT

    std::unique_ptr<ChannelManager> m_catalogue;

private slots:
    void initTestCase()
    {
        // QFile::copy does not overwrite, so the home directory must not hold a channels.db yet.
        // Working on a copy leaves the shipped database untouched.
        const QString copy = QDir::home().filePath(QStringLiteral("channels.db"));
        QVERIFY(QFile::copy(QStringLiteral(VIRELOOP_CHANNELS_DB), copy));
        m_catalogue = std::make_unique<ChannelManager>();
        m_catalogue->setChannelsDatabaseFilePath(copy);
        m_catalogue->setPreferencesDatabaseFilePath(QDir::home().filePath(QStringLiteral("prefs.db")));
        m_catalogue->loadFixedChannelsFromDatabaseFile();
        QVERIFY(m_catalogue->ready());
    }

    void everyKnownChannelAndEventIsInTheCatalogueWithinItsRange()
    {
        const int count = sim::VehicleSimulator::knownChannelCount();
        QVERIFY(count > 150);
        sim::VehicleSimulator simulator(count);
        // The set drops duplicates, so equal sizes mean that each id is there once.
        QCOMPARE(QSet<quint32>(simulator.channelIds().cbegin(), simulator.channelIds().cend()).size(), count);

        QSet<quint32> events;
        // The same message goes into each step. Were a step to add to it without clearing it,
        // plain channels would turn up past index count and fail the event check below.
        api::TelemetryContent content;
        for (int step = 0; step < 3000; ++step) { // five simulated minutes
            simulator.step(0.1, quint64(step) * 100, content);
            for (int i = 0; i < content.channels_size(); ++i) {
                const api::ChannelUpdate& update = content.channels(i);
                const KorvanId id(update.channel_id());
                const ChannelDefinition* channel = m_catalogue->findChannel(id);
                if (!channel)
                    QFAIL(qPrintable(QStringLiteral("%1 is not in the catalogue").arg(id.raw())));
                // The first count updates are the plain channels; what follows them in a step has
                // to be an event, for which no range is checked.
                if (i >= count) {
                    QVERIFY(id.event());
                    events.insert(id.raw());
                    continue;
                }
                QVERIFY(!id.event() && !id.string());
                // Allows 5 % of the range beyond either end: a channel shown from 0 to 200 may
                // send -10 to 210.
                const double span = channel->displayMax - channel->displayMin;
                if (update.value() < channel->displayMin - 0.05 * span
                    || update.value() > channel->displayMax + 0.05 * span)
                    QFAIL(qPrintable(QStringLiteral("%1 = %2").arg(channel->name).arg(update.value())));
            }
        }
        QVERIFY2(events.size() >= 2, "shifts up and down in five minutes");
    }

    void theDefaultCountNeedsNoAccessLevel()
    {
        const sim::VehicleSimulator simulator(sim::TelemetryService::Options().channels);
        for (const quint32 id : simulator.channelIds())
            QCOMPARE(m_catalogue->accessLevel(id), AccessLevel::Level::All);
    }

    void theTrackChannelsAreWithinTheDefaultCount()
    {
        const sim::VehicleSimulator simulator(sim::TelemetryService::Options().channels);
        // Includes the ids that the drive test below reads. There a missing channel would read as
        // 0 from the hash, which could pass for a real value.
        for (const quint32 id : {latitudeId, longitudeId, 16777360u, 16779008u, 16842859u, 16777357u, 16777328u,
                                 16777425u, 16777416u, 16777377u, 16777378u})
            QVERIFY2(simulator.channelIds().contains(id), qPrintable(QString::number(id)));
    }

    // Three minutes from a standing start: every position on the shipped
    // map's outline, round it more than once, the controls as the road asks.
    void drivesRoundTheShippedCourse()
    {
        const QList<QPointF> outline = shippedOutline();
        QVERIFY(outline.size() > 100);
        sim::VehicleSimulator simulator(sim::TelemetryService::Options().channels);
        QHash<quint32, double> value;
        api::TelemetryContent content;
        int startPasses = 0;
        bool awayFromStart = false;
        double topSpeed = 0;
        double minCornerSpeed = HUGE_VAL;
        for (int step = 0; step < 1800; ++step) {
            simulator.step(0.1, quint64(step) * 100, content);
            // Values stay in the hash between steps, so a channel left out of one step keeps its
            // last value.
            for (const api::ChannelUpdate& update : content.channels())
                value[update.channel_id()] = update.value();
            const QPointF position(value[longitudeId], value[latitudeId]);
            const double offCourse = metresFromOutline(outline, position);
            if (offCourse > 3.0)
                QFAIL(qPrintable(QStringLiteral("%1 m off the course at step %2").arg(offCourse).arg(step)));
            const double fromStart = metresBetween(outline.first(), position);
            // A pass counts only after the car has been more than 500 m away and is back within 50
            // m. The standing start is thus no pass, and several steps near the line count once.
            if (fromStart > 500)
                awayFromStart = true;
            if (awayFromStart && fromStart < 50) {
                ++startPasses;
                awayFromStart = false;
            }

            const double speed = value[16777360u];
            const double steering = value[16779008u];
            const double lateral = value[16777377u];
            const double pedal = value[16842859u];
            const double brake = value[16777357u];
            topSpeed = std::max(topSpeed, speed);
            // Steering left pulls to the left (lateral to the right positive).
            if (std::abs(steering) > 30 && speed > 30) {
                // Opposite signs make the product negative: steering 40 with lateral -0.5 gives
                // -20. Small angles and low speeds are left out by the condition above, since the
                // sign means little there.
                QVERIFY2(steering * lateral < 0, qPrintable(QStringLiteral("step %1").arg(step)));
                minCornerSpeed = std::min(minCornerSpeed, speed);
            }
            QVERIFY(pedal == 0 || brake == 0);
            // Both sides are compared as booleans: this channel is above zero exactly when the
            // pedal is pressed.
            QCOMPARE(value[16777425u] > 0, pedal > 0);
        }
        // 1800 steps of 0.1 s are 180 s, in which the car has to come back to the start twice.
        QVERIFY2(startPasses >= 2, qPrintable(QString::number(startPasses)));
        QVERIFY(topSpeed > 150);
        // Without a single corner the minimum is still infinite, and this fails too.
        QVERIFY(minCornerSpeed < 90);
    }

    // The GPX file's points lie on the map's outline.
    void theShippedGpxFollowsTheOutline()
    {
        const QList<QPointF> outline = shippedOutline();
        GpxFileParser parser;
        const QList<QVariant> points = parser.parseGpxFile(QStringLiteral(VIRELOOP_COURSE_DIR "/vireloop-ring.gpx"));
        QCOMPARE(parser.lastError(), QString());
        int waypoints = 0;
        for (const QVariant& entry : points) {
            const auto point = entry.value<GpxPoint>();
            QVERIFY(metresFromOutline(outline, QPointF(point.lon(), point.lat())) < 0.5);
            QVERIFY(point.description().endsWith(QLatin1String(" m")));
            // The comparison adds 1 for a waypoint and 0 for another point.
            waypoints += point.type() == QLatin1String("waypoint");
        }
        // These lower bounds also catch an empty result, for which the loop above would check
        // nothing.
        QVERIFY(waypoints >= 5);
        QVERIFY(points.size() - waypoints > 100);
    }

    void countsAboveTheCatalogueStayDistinct()
    {
        // 50 more than the simulator has known channels for, so it has to make up further ids; the
        // last of them must not be one from the catalogue.
        const int count = sim::VehicleSimulator::knownChannelCount() + 50;
        sim::VehicleSimulator simulator(count);
        QCOMPARE(simulator.channelCount(), count);
        QCOMPARE(QSet<quint32>(simulator.channelIds().cbegin(), simulator.channelIds().cend()).size(), count);
        QVERIFY(!m_catalogue->findChannel(KorvanId(simulator.channelIds().constLast())));
    }
};

VIRELOOP_TEST_MAIN_CORE(TstVehicleSimulator)
#include "tst_vehiclesimulator.moc"
