#pragma once

#include <QByteArray>

#include <vector>

namespace sim {

// \brief A closed course to drive round: the centre line of a GeoJSON map's
// "Track Outline" with its curvature and the fastest speed a driver takes at
// each point (cornering, braking and accelerating within fixed limits).
class Course
{
public:
    struct Point
    {
        double lat = 0; // degrees
        double lon = 0; // degrees
        double curvature = 0; // 1/m, positive when the road turns left
        double speed = 0; // m/s the driver aims for here
    };

    // The driver's limits the speeds keep to, in m/s².
    static constexpr double lateralLimit = 12.0; // cornering
    static constexpr double brakeLimit = 9.0;
    static constexpr double driveLimit = 4.0;

    // The course shipped with the simulator, the "Vireloop Ring".
    [[nodiscard]] static const Course& ring();

    // The "Track Outline" line of a GeoJSON FeatureCollection; empty when the
    // text has none with at least three points.
    explicit Course(const QByteArray& geoJson);

    [[nodiscard]] bool isEmpty() const { return m_points.size() < 3; }
    // Metres once round.
    [[nodiscard]] double length() const { return m_length; }
    // The point at a distance from the start, taken round the course.
    [[nodiscard]] Point at(double distance) const;

private:
    std::vector<Point> m_points;
    std::vector<double> m_distance; // from the start to each point
    double m_length = 0;
};

} // namespace sim
