/*
 * Turns a GPX file into a flat list of points. parseGpxFile finds and reads the file, parseText
 * walks the elements with a streaming reader, and readPoint converts each point element and
 * appends it. The walk relies on one rule: whoever handles an element must leave the reader at
 * that element's end tag. Failures go through fail, which keeps the text for lastError(), and the
 * caller gets an empty list.
 */
#include "GpxFileParser.h"

#include <QDebug>
#include <QFile>
#include <QUrl>
#include <QXmlStreamReader>

#include <cmath>

namespace {

// Besides being stored in each point, these strings select the counter and the default name in
// readPoint.
const QString kWaypoint = QStringLiteral("waypoint");
const QString kRoutePoint = QStringLiteral("routepoint");
const QString kTrackPoint = QStringLiteral("trackpoint");

// A coordinate attribute in the C number format; NaN and infinities are not
// coordinates, although the conversion accepts them.
bool readCoordinate(const QXmlStreamAttributes& attributes, const QString& name, double& value)
{
    // A missing attribute returns before value is touched. Text such as "47,5" fails the
    // conversion, while "47.5" is accepted.
    if (!attributes.hasAttribute(name))
        return false;
    bool ok = false;
    value = attributes.value(name).toDouble(&ok);
    return ok && std::isfinite(value);
}

// Applies read to every child element of the element the reader stands on.
template <typename Read>
void forEachChild(QXmlStreamReader& reader, Read read)
{
    // readNextStartElement returns false at the parent's end tag or on an error, which ends the
    // loop. If read left its element half consumed, that element's children would be taken for its
    // siblings.
    while (reader.readNextStartElement())
        read();
}

} // namespace

GpxFileParser::GpxFileParser(QObject* parent) : QObject(parent)
{}

QList<QVariant> GpxFileParser::parseGpxFile(const QString& filePath)
{
    // Cleared first, so a failure of an earlier call is not reported after a success.
    m_lastError.clear();
    QString path = QUrl(filePath, QUrl::TolerantMode).toLocalFile();
    if (path.isEmpty())
        path = filePath;

    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        fail(QStringLiteral("Failed to open file: %1").arg(filePath));
        return {};
    }
    const QString text = QString::fromUtf8(file.readAll());
    file.close();
    return parseText(text);
}

QList<QVariant> GpxFileParser::parseText(const QString& text)
{
    QXmlStreamReader reader(text);
    QList<QVariant> points;
    Counts counts;
    // Text without a root element skips the walk and is reported by the error check at the end.
    if (reader.readNextStartElement()) {
        if (reader.name() != u"gpx") {
            fail(QStringLiteral("Root element is not 'gpx'"));
            return {};
        }
        forEachChild(reader, [&] {
            if (reader.name() == u"wpt") {
                readPoint(reader, kWaypoint, points, counts);
            } else if (reader.name() == u"rte") {
                forEachChild(reader, [&] {
                    if (reader.name() == u"rtept")
                        readPoint(reader, kRoutePoint, points, counts);
                    else
                        reader.skipCurrentElement();
                });
            } else if (reader.name() == u"trk") {
                // Tracks have one level more than routes, the segment. The points of all segments
                // go into the same list, so segment borders are not kept.
                forEachChild(reader, [&] {
                    if (reader.name() != u"trkseg") {
                        reader.skipCurrentElement();
                        return;
                    }
                    forEachChild(reader, [&] {
                        if (reader.name() == u"trkpt")
                            readPoint(reader, kTrackPoint, points, counts);
                        else
                            reader.skipCurrentElement();
                    });
                });
            } else {
                reader.skipCurrentElement();
            }
        });
        // Malformed text after the root element fails the file as well.
        while (!reader.atEnd())
            reader.readNext();
    }
    // An error anywhere discards the points read so far; a partial list is never returned.
    if (reader.hasError()) {
        fail(QStringLiteral("XML parsing error: %1").arg(reader.errorString()));
        return {};
    }
    qInfo() << "GPX Import: Successfully parsed" << points.size() << "points";
    return points;
}

void GpxFileParser::readPoint(QXmlStreamReader& reader, const QString& type, QList<QVariant>& points, Counts& counts)
{
    double lat = 0;
    double lon = 0;
    const QXmlStreamAttributes attributes = reader.attributes();
    // A point without usable coordinates is left out without failing the file. It returns before
    // the counter moves, so it uses up no number.
    if (!readCoordinate(attributes, QStringLiteral("lat"), lat)
        || !readCoordinate(attributes, QStringLiteral("lon"), lon)) {
        reader.skipCurrentElement();
        return;
    }

    GpxPoint point;
    point.set_lat(lat);
    point.set_lon(lon);
    point.set_type(type);
    forEachChild(reader, [&] {
        if (reader.name() == u"name") {
            // IncludeChildElements merges the text of nested markup into the name; the default
            // behaviour would raise an error and fail the whole file.
            point.set_name(reader.readElementText(QXmlStreamReader::IncludeChildElements));
        } else if (reader.name() == u"extensions") {
            forEachChild(reader, [&] {
                if (reader.name() == u"description")
                    point.set_description(reader.readElementText(QXmlStreamReader::IncludeChildElements));
                else
                    reader.skipCurrentElement();
            });
        } else {
            reader.skipCurrentElement();
        }
    });

    // Named points count too, and the counters run through the whole file: if the first waypoint
    // is "Home" and the second has no name, the second becomes "Waypoint 2".
    int& count = type == kWaypoint ? counts.waypoints : type == kRoutePoint ? counts.routePoints : counts.trackPoints;
    ++count;
    if (point.name().isEmpty()) {
        const QString pattern = type == kWaypoint ? QStringLiteral("Waypoint %1")
            : type == kRoutePoint                 ? QStringLiteral("Route Point %1")
                                                  : QStringLiteral("Track Point %1");
        point.set_name(pattern.arg(count));
    }
    points.append(QVariant::fromValue(point));
    // Names and descriptions come from the file: quoted, so a line break in
    // them cannot start a log line of its own.
    qInfo() << "GPX Point:" << point.name() << "(" << lat << "," << lon << ")"
            << "desc:" << point.description();
}

void GpxFileParser::fail(const QString& error)
{
    m_lastError = error;
    qWarning() << m_lastError;
}
