#!/usr/bin/env python3
"""Writes the simulator's course, the "Vireloop Ring", as a GeoJSON map and a
GPX file: a closed centre line through a few control points, its start/finish
and sector lines and its corners. vireloop-sim drives round the GeoJSON's
"Track Outline"; run this again after changing the control points.

usage: make_course.py [OUT_DIR]
"""
import json
import math
import os
import sys

NAME = "Vireloop Ring"
ORIGIN_LAT, ORIGIN_LON = 51.0, 10.0  # the start/finish line
# Control points of the centre line in metres east and north of the origin,
# anticlockwise seen from above, starting on the main straight.
CONTROL = [
    (0, 0), (400, 0), (640, 0), (740, 30), (790, 100), (770, 180), (700, 230),
    (640, 300), (660, 380), (740, 420), (820, 460), (850, 530), (820, 580),
    (760, 570), (660, 500), (530, 470), (400, 490), (300, 560), (180, 600),
    (40, 600), (-100, 570), (-190, 510), (-210, 430), (-160, 360), (-150, 290),
    (-210, 220), (-220, 120), (-160, 40), (-80, 5),
]
STEP_M = 5.0            # spacing of the outline's points
TRACK_STEP_M = 20.0     # spacing of the GPX track's points
LINE_HALF_WIDTH_M = 15  # half the length of the start/finish and sector lines
CORNER_RADIUS_M = 150   # tighter than this is a corner
CAUTION_RADIUS_M = 40   # tighter than this is named with CAUTION
METRES_PER_DEGREE = 111320.0


def catmull_rom(points, samples_per_segment=200):
    """Centripetal Catmull-Rom spline through the closed list of points."""
    n = len(points)
    out = []
    for i in range(n):
        p0, p1, p2, p3 = (points[(i + k - 1) % n] for k in range(4))

        def knot(t, a, b):
            return t + math.dist(a, b) ** 0.5

        t0 = 0.0
        t1 = knot(t0, p0, p1)
        t2 = knot(t1, p1, p2)
        t3 = knot(t2, p2, p3)
        for s in range(samples_per_segment):
            t = t1 + (t2 - t1) * s / samples_per_segment

            def lerp(a, b, ta, tb):
                return tuple(((tb - t) * a[j] + (t - ta) * b[j]) / (tb - ta) for j in range(2))

            a1, a2, a3 = lerp(p0, p1, t0, t1), lerp(p1, p2, t1, t2), lerp(p2, p3, t2, t3)
            b1, b2 = lerp(a1, a2, t0, t2), lerp(a2, a3, t1, t3)
            out.append(lerp(b1, b2, t1, t2))
    return out


def resample(dense, step):
    """Points every step metres along the closed line, the first repeated last."""
    ring = dense + [dense[0]]
    length = sum(math.dist(ring[i], ring[i + 1]) for i in range(len(ring) - 1))
    count = round(length / step)
    step = length / count
    out, travelled, i = [], 0.0, 0
    for k in range(count):
        target = k * step
        while travelled + math.dist(ring[i], ring[i + 1]) < target:
            travelled += math.dist(ring[i], ring[i + 1])
            i += 1
        f = (target - travelled) / math.dist(ring[i], ring[i + 1])
        out.append(tuple(ring[i][j] + f * (ring[i + 1][j] - ring[i][j]) for j in range(2)))
    out.append(out[0])
    return out, step


def curvature(points, i, span=4):
    """Signed curvature (positive to the left) at point i of the closed line."""
    n = len(points) - 1
    a, b, c = points[(i - span) % n], points[i % n], points[(i + span) % n]
    h1 = math.atan2(b[1] - a[1], b[0] - a[0])
    h2 = math.atan2(c[1] - b[1], c[0] - b[0])
    turn = (h2 - h1 + math.pi) % (2 * math.pi) - math.pi
    return turn / (0.5 * (math.dist(a, b) + math.dist(b, c)))


def to_lon_lat(p):
    lat = ORIGIN_LAT + p[1] / METRES_PER_DEGREE
    lon = ORIGIN_LON + p[0] / (METRES_PER_DEGREE * math.cos(math.radians(ORIGIN_LAT)))
    return [round(lon, 7), round(lat, 7)]


def across(points, i):
    """A short line across the track at point i."""
    n = len(points) - 1
    a, b = points[(i - 1) % n], points[(i + 1) % n]
    d = math.dist(a, b)
    nx, ny = -(b[1] - a[1]) / d, (b[0] - a[0]) / d
    p = points[i]
    return [to_lon_lat((p[0] + nx * LINE_HALF_WIDTH_M, p[1] + ny * LINE_HALF_WIDTH_M)),
            to_lon_lat((p[0] - nx * LINE_HALF_WIDTH_M, p[1] - ny * LINE_HALF_WIDTH_M))]


def corners(points):
    """Runs of points tighter than CORNER_RADIUS_M: (first, last, apex)."""
    n = len(points) - 1
    tight = [abs(curvature(points, i)) > 1 / CORNER_RADIUS_M for i in range(n)]
    start = tight.index(False)  # the start/finish straight is not a corner
    runs, i = [], start
    while i < start + n:
        if tight[i % n]:
            j = i
            while tight[(j + 1) % n] and j + 1 < start + n:
                j += 1
            apex = max(range(i, j + 1), key=lambda k: abs(curvature(points, k % n)))
            if (j - i + 1) * STEP_M >= 20:
                runs.append((i, j, apex))
            i = j + 1
        else:
            i += 1
    return runs


def feature(name, geometry_type, coordinates):
    return {"type": "Feature", "properties": {"Name": name},
            "geometry": {"type": geometry_type, "coordinates": coordinates}}


def main():
    out_dir = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__))
    points, step = resample(catmull_rom(CONTROL), STEP_M)
    n = len(points) - 1
    length = n * step
    sector_points = [round(n / 3), round(2 * n / 3)]
    runs = corners(points)

    features = [feature("Track Outline", "LineString", [to_lon_lat(p) for p in points]),
                feature("Start/Finish", "LineString", across(points, 0))]
    for k, i in enumerate(sector_points, start=2):
        features.append(feature(f"Sector {k}", "LineString", across(points, i)))
    for k, (first, last, _) in enumerate(runs, start=1):
        features.append(feature(f"Corner {k}", "LineString",
                                [to_lon_lat(points[i % n]) for i in range(first, last + 1)]))
    with open(os.path.join(out_dir, "vireloop-ring.geojson"), "w", encoding="utf-8") as f:
        # One feature a line.
        f.write('{"type": "FeatureCollection", "name": ' + json.dumps(NAME) + ', "features": [\n')
        f.write(",\n".join(json.dumps(feature) for feature in features))
        f.write("\n]}\n")

    def metres(i):
        return round((i % n) * step) if i % n else (0 if i == 0 else round(length))

    waypoints = [("Start/Finish", 0)]
    waypoints += [(f"Sector {k}", i) for k, i in enumerate(sector_points, start=2)]
    for k, (_, _, apex) in enumerate(runs, start=1):
        radius = 1 / abs(curvature(points, apex % n))
        waypoints.append((f"Corner {k}" + (" CAUTION" if radius < CAUTION_RADIUS_M else ""), apex % n))
    waypoints.sort(key=lambda w: w[1])

    lines = ['<?xml version="1.0" encoding="UTF-8"?>',
             '<gpx version="1.1" creator="make_course.py" xmlns="http://www.topografix.com/GPX/1/1">',
             f"  <metadata><name>{NAME}</name></metadata>"]
    for name, i in waypoints:
        lon, lat = to_lon_lat(points[i])
        lines.append(f'  <wpt lat="{lat}" lon="{lon}"><name>{name}</name>'
                     f"<extensions><description>{metres(i)} m</description></extensions></wpt>")
    lines.append(f"  <trk><name>{NAME}</name><trkseg>")
    every = round(TRACK_STEP_M / step)
    for i in list(range(0, n, every)) + [n]:
        lon, lat = to_lon_lat(points[i])
        lines.append(f'    <trkpt lat="{lat}" lon="{lon}">'
                     f"<extensions><description>{round(i * step)} m</description></extensions></trkpt>")
    lines.append("  </trkseg></trk>")
    lines.append("</gpx>")
    with open(os.path.join(out_dir, "vireloop-ring.gpx"), "w", encoding="utf-8") as f:
        f.write("\n".join(lines) + "\n")
    print(f"{NAME}: {length:.0f} m, {n} outline points, {len(runs)} corners")


if __name__ == "__main__":
    main()
