/*
 * Turns a GeoJSON line into a closed loop of points with curvature and target speed, and
 * interpolates between them at a given distance. The constructor does the heavy work in a fixed
 * order, since distances need the metre projection and speeds need the curvature. at() then only
 * reads the stored arrays, in which m_points and m_distance share their indices.
 */
#include "Course.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace sim {

namespace {

constexpr double metresPerDegree = 111320.0;
constexpr double topSpeed = 48.0; // m/s
constexpr int curvatureSpan = 4; // points on each side the heading is taken over

QJsonArray outlineCoordinates(const QByteArray& geoJson)
{
    const QJsonArray features = QJsonDocument::fromJson(geoJson).object().value(QLatin1String("features")).toArray();
    for (const QJsonValue& feature : features) {
        const QJsonObject object = feature.toObject();
        const QJsonObject geometry = object.value(QLatin1String("geometry")).toObject();
        if (object.value(QLatin1String("properties")).toObject().value(QLatin1String("Name")).toString()
                == QLatin1String("Track Outline")
            && geometry.value(QLatin1String("type")).toString() == QLatin1String("LineString"))
            return geometry.value(QLatin1String("coordinates")).toArray();
    }
    return {};
}

} // namespace

const Course& Course::ring()
{
    // Built once, at the first call. A resource that can't be opened yields empty text and so an
    // empty course.
    static const Course course = [] {
        QFile file(QStringLiteral(":/vireloop-sim/vireloop-ring.geojson"));
        return Course(file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray());
    }();
    return course;
}

Course::Course(const QByteArray& geoJson)
{
    for (const QJsonValue& position : outlineCoordinates(geoJson)) {
        const QJsonArray pair = position.toArray();
        // GeoJSON puts longitude first, so latitude is at index 1.
        m_points.push_back({pair.at(1).toDouble(), pair.at(0).toDouble(), 0, 0});
    }
    // A closed line repeats its first point last.
    if (m_points.size() > 1 && m_points.front().lat == m_points.back().lat
        && m_points.front().lon == m_points.back().lon)
        m_points.pop_back();
    if (isEmpty()) {
        m_points.clear();
        return;
    }

    // Metres east and north of the first point.
    const size_t n = m_points.size();
    // A degree of longitude shrinks with the cosine of the latitude: at 60° it is 55660 m. The
    // first point's latitude serves for the whole course.
    const double east = metresPerDegree * std::cos(m_points.front().lat * std::numbers::pi / 180);
    std::vector<double> x(n), y(n);
    for (size_t i = 0; i < n; ++i) {
        x[i] = (m_points[i].lon - m_points.front().lon) * east;
        y[i] = (m_points[i].lat - m_points.front().lat) * metresPerDegree;
    }
    // Length from point i to the next, wrapping at the end so that segment(n - 1) closes the loop.
    // A square with 100 m sides gets the distances 0, 100, 200, 300 and the length 400.
    const auto segment = [&](size_t i) { return std::hypot(x[(i + 1) % n] - x[i], y[(i + 1) % n] - y[i]); };
    m_distance.resize(n);
    for (size_t i = 1; i < n; ++i)
        m_distance[i] = m_distance[i - 1] + segment(i - 1);
    m_length = m_distance.back() + segment(n - 1);

    // Curvature: the change of heading across a few points, per metre.
    for (size_t i = 0; i < n; ++i) {
        // n is added before subtracting because size_t can't go below zero: with n = 10 and i = 1
        // this gives 7.
        const size_t a = (i + n - curvatureSpan % n) % n;
        const size_t c = (i + curvatureSpan) % n;
        const double h1 = std::atan2(y[i] - y[a], x[i] - x[a]);
        const double h2 = std::atan2(y[c] - y[i], x[c] - x[i]);
        // Folds the difference into -π to π, so going from 3.1 to -3.1 rad counts as a left turn
        // of 0.08, not a right turn of 6.2.
        const double turn = std::remainder(h2 - h1, 2 * std::numbers::pi);
        const double span = std::hypot(x[i] - x[a], y[i] - y[a]) + std::hypot(x[c] - x[i], y[c] - y[i]);
        // The two headings belong to the middles of their chords, which lie half the span apart,
        // hence the factor 2. A turn of 0.6 rad over 40 m gives 0.03 per metre, which the
        // cornering limit below turns into sqrt(12 / 0.03) = 20 m/s.
        m_points[i].curvature = span > 0 ? 2 * turn / span : 0;
    }

    // Speeds: the cornering limit, then braking into each corner and
    // accelerating out of it; twice round, so the start joins the finish.
    for (Point& point : m_points)
        point.speed = std::min(topSpeed, std::sqrt(lateralLimit / std::max(std::abs(point.curvature), 1e-6)));
    for (int pass = 0; pass < 2; ++pass) {
        // Runs backwards so that each point sees the already lowered speed of the next one. Ten
        // metres before a 20 m/s point, sqrt(400 + 2 * 9 * 10) allows about 24 m/s.
        for (size_t k = 2 * n; k-- > 0;) {
            const size_t i = k % n;
            const double next = m_points[(i + 1) % n].speed;
            m_points[i].speed = std::min(m_points[i].speed, std::sqrt(next * next + 2 * brakeLimit * segment(i)));
        }
        for (size_t k = 0; k < 2 * n; ++k) {
            const size_t i = k % n;
            const double previous = m_points[(i + n - 1) % n].speed;
            m_points[i].speed =
                std::min(m_points[i].speed, std::sqrt(previous * previous + 2 * driveLimit * segment((i + n - 1) % n)));
        }
    }
}

Course::Point Course::at(double distance) const
{
    if (isEmpty())
        return {};
    distance = std::fmod(distance, m_length);
    // fmod keeps the sign: on a 400 m course, -50 becomes 350.
    if (distance < 0)
        distance += m_length;
    // Finds the first point beyond the distance; the one before it starts the segment. At 350 on
    // the 400 m square, i is 3, j wraps to 0, end is 400 and f is 0.5.
    const auto upper = std::upper_bound(m_distance.begin(), m_distance.end(), distance);
    const size_t i = size_t(upper - m_distance.begin()) - 1;
    const size_t j = (i + 1) % m_points.size();
    const double end = j == 0 ? m_length : m_distance[j];
    const double f = (distance - m_distance[i]) / (end - m_distance[i]);
    const auto mix = [f](double a, double b) { return a + f * (b - a); };
    const Point& a = m_points[i];
    const Point& b = m_points[j];
    return {mix(a.lat, b.lat), mix(a.lon, b.lon), mix(a.curvature, b.curvature), mix(a.speed, b.speed)};
}

} // namespace sim
