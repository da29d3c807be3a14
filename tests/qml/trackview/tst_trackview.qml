import QtQuick
import QtTest
import Korvan 1.0
import Korvan.UIComponents 1.0
import "qrc:/qml/views"
import "qrc:/qml/views/TrackMap.js" as TrackMap

// The track page with small map files and live values sent by the test: the
// projection, the feature colours, the GPX rules, the marker, the panels.
Item {
    id: root
    width: 640
    height: 480

    Component {
        id: settingsComponent
        QtObject {
            property string trackMapGeoJsonFilePath: ""
            property string gpxFilePath: ""
            property bool connectGpxWaypoints: true
        }
    }

    Component {
        id: viewComponent
        TrackView {
            width: 600
            height: 400
        }
    }

    Component {
        id: valueComponent
        RealtimeChannelValueModel {}
    }

    SignalSpy {
        id: painted
        signalName: "painted"
    }

    TestCase {
        name: "TrackView"
        when: windowShown

        property var settings: null
        property var data: null

        function init() {
            failOnWarning(/.*/)
            settings = createTemporaryObject(settingsComponent, root)
            data = channelFeed.create()
        }

        // A view over the test's settings and live values; map tests hide the
        // panels, which would cover the canvas pixels.
        function createView(initialSettings, withPanels) {
            for (const key in initialSettings)
                settings[key] = initialSettings[key]
            const view = createTemporaryObject(viewComponent, root, { settings: settings, realtimeData: data })
            verify(view)
            if (!withPanels) {
                view.driverPanel.visible = false
                view.gForcePanel.visible = false
            }
            tryCompare(view, "loadingGeoJson", false)
            return view
        }

        function fixture(name) { return fixturesUrl + name }

        // The canvas after its next paint.
        function mapImage(view) {
            painted.target = view.mapCanvas
            painted.clear()
            view.mapCanvas.requestPaint()
            painted.wait()
            return grab(view.mapCanvas)
        }

        // The window's pixels at an item's own coordinates. grabImage places an
        // item by its position in its parent, so the grab is of the root item.
        function grab(item) {
            const image = grabImage(root)
            return {
                pixel: (x, y) => {
                    const p = item.mapToItem(root, x, y)
                    return image.pixel(Math.round(p.x), Math.round(p.y))
                },
                equals: other => image.equals(other.image),
                image: image
            }
        }

        function near(actual, expected) {
            const e = Qt.color(expected)
            return Math.abs(actual.r - e.r) < 0.1 && Math.abs(actual.g - e.g) < 0.1 && Math.abs(actual.b - e.b) < 0.1
                && actual.a > 0.9
        }

        function pixelAt(image, view, lon, lat) {
            const p = view.toScreen(lon, lat)
            return image.pixel(Math.round(p.x), Math.round(p.y))
        }

        function verifyColor(image, view, lon, lat, expected, what) {
            const actual = pixelAt(image, view, lon, lat)
            verify(near(actual, expected), what + ": " + actual + " is not " + expected)
        }

        // Nothing drawn: the page's own colour shows through the canvas.
        function verifyEmpty(image, view, lon, lat, what) {
            const actual = pixelAt(image, view, lon, lat)
            verify(near(actual, view.color), what + ": " + actual + " is drawn")
        }

        function send(id, value) { channelFeed.send(data, id, value) }

        function displayOf(id, value) {
            const model = createTemporaryObject(valueComponent, root, { realTimeDataSource: data, channelId: id })
            send(id, value)
            return model.displayValue
        }

        // Projection, bounds and colours are plain functions of the script.

        function test_projection_data() {
            return [
                { tag: "square bounds in a wide view take the height", bounds: [0, 1, 0, 1], size: [600, 400],
                  scale: 0.9 * 400 / (TrackMap.project(0, 1).y - TrackMap.project(0, 0).y) },
                { tag: "wide bounds in a square view take the width", bounds: [0, 4, 0, 1], size: [500, 500],
                  scale: 0.9 * 500 / (4 * Math.PI / 180) },
                { tag: "bounds over the poles are clamped", bounds: [-180, 180, -90, 90], size: [400, 400],
                  scale: 0.9 * 400 / (2 * Math.PI) },
                { tag: "a single point has no extent", bounds: [8, 8, 47, 47], size: [600, 400], scale: null },
                { tag: "a line of latitude has no extent", bounds: [8, 9, 47, 47], size: [600, 400], scale: null },
                { tag: "a line of longitude has no extent", bounds: [8, 8, 47, 48], size: [600, 400], scale: null },
                { tag: "no positions", bounds: [180, -180, 90, -90], size: [600, 400], scale: null },
                { tag: "a view without width", bounds: [0, 1, 0, 1], size: [0, 400], scale: null },
                { tag: "a view without height", bounds: [0, 1, 0, 1], size: [600, -1], scale: null }
            ]
        }

        function test_projection(data) {
            const b = { minLon: data.bounds[0], maxLon: data.bounds[1], minLat: data.bounds[2], maxLat: data.bounds[3] }
            const projection = TrackMap.computeProjection(b, data.size[0], data.size[1])
            if (data.scale === null) {
                compare(projection, null)
                return
            }
            fuzzyCompare(projection.scale, data.scale, data.scale * 1e-9)
            // The middle of the bounds is the middle of the view, north up.
            const w = data.size[0]
            const h = data.size[1]
            const low = TrackMap.toScreen(b.minLon, b.minLat, projection, w, h)
            const high = TrackMap.toScreen(b.maxLon, b.maxLat, projection, w, h)
            fuzzyCompare((low.x + high.x) / 2, w / 2, 1e-6)
            fuzzyCompare((low.y + high.y) / 2, h / 2, 1e-6)
            verify(high.y < low.y)
            verify(high.x > low.x)
            // The tighter side fills 90 %.
            const used = Math.max((high.x - low.x) / w, (low.y - high.y) / h)
            fuzzyCompare(used, 0.9, 1e-9)
        }

        function test_poles_stay_finite() {
            for (const lat of [90, -90, 89.9, 1000]) {
                const y = TrackMap.project(0, lat).y
                verify(isFinite(y), lat)
                fuzzyCompare(Math.abs(y), Math.abs(TrackMap.project(0, 85.0511).y), 1e-9)
            }
        }

        function test_feature_colours_data() {
            return [
                { tag: "no name", name: "", colour: Style.colorForeground },
                { tag: "start", name: "Start/Finish", colour: Style.colorPrimary },
                { tag: "start in capitals", name: "RESTART", colour: Style.colorPrimary },
                { tag: "sector", name: "Sector 2", colour: Style.colorGood },
                { tag: "start before sector", name: "sector start", colour: Style.colorPrimary },
                { tag: "corner", name: "Corner 4", colour: Style.colorBorderAlt },
                { tag: "straight", name: "Back Straight", colour: Style.colorBorderAlt },
                { tag: "anything else", name: "Turn 3", colour: Style.colorForeground }
            ]
        }

        function test_feature_colours(data) {
            verify(Qt.colorEqual(TrackMap.featureColor(data.name, Style), data.colour))
        }

        function test_feature_names() {
            const doc = { features: [
                { properties: { Name: "  Start/Finish " } }, { properties: { Name: null, name: "Sector 2" } },
                { properties: { name: 7 } }, { properties: {} }, {}, null, { properties: { Name: "A", name: "B" } }
            ] }
            compare(TrackMap.featureNames(doc), ["Start/Finish", "Sector 2", "7", "", "", "", "A"])
            // A name that is neither text nor number is no name, even when
            // its conversion to text would throw.
            const odd = { toString: 1, valueOf: null }
            compare(TrackMap.featureNames({ features: [{ properties: { name: odd } }] }), [""])
            compare(TrackMap.trackName({ features: [], name: odd }), "")
            compare(TrackMap.trackName({ features: [], name: "Ring" }), "Ring")
        }

        function test_geometry_walk() {
            const collection = (geometry) => ({ features: [{ geometry: geometry }] })
            const bounds = (geometry) => {
                const b = TrackMap.documentBounds(collection(geometry))
                return [b.minLon, b.maxLon, b.minLat, b.maxLat]
            }
            // Points are not drawn and add nothing: one stray point would
            // shrink the course.
            compare(bounds({ type: "Point", coordinates: [1, 2] }), [180, -180, 90, -90])
            compare(bounds({ type: "MultiPoint", coordinates: [[1, 2], [3, -4]] }), [180, -180, 90, -90])
            compare(bounds({ type: "LineString", coordinates: [[1, 2], [3, -4]] }), [1, 3, -4, 2])
            compare(bounds({ type: "Polygon", coordinates: [[[0, 0], [5, 0], [5, 5]], [[6, 6]]] }), [0, 6, 0, 6])
            compare(bounds({ type: "MultiLineString", coordinates: [[[0, 0]], [[-2, 9]]] }), [-2, 0, 0, 9])
            compare(bounds({ type: "MultiPolygon", coordinates: [[[[1, 1]]], [[[2, 3]]]] }), [1, 2, 1, 3])
            compare(bounds({ type: "GeometryCollection", geometries: [
                { type: "Point", coordinates: [0, 90] },
                { type: "LineString", coordinates: [[1, 1]] },
                { type: "GeometryCollection", geometries: [{ type: "LineString", coordinates: [[-7, 8]] }] }] }),
                [-7, 1, 1, 8])
            // What is not a position adds nothing.
            compare(bounds({ type: "LineString", coordinates: [[1, 2], ["3", 4], [5], null, [6, 7, 100]] }),
                    [1, 6, 2, 7])
            // Nor does a longitude or latitude out of its range, which would
            // overflow the projection; a pole counts as the projection's edge.
            compare(bounds({ type: "LineString", coordinates: [[0, 0], [1e308, 1], [2, -91], [181, 0], [-180, 90]] }),
                    [-180, 0, 0, TrackMap.maxLatitude])
            compare(bounds({ type: "Circle", coordinates: [1, 2] }), [180, -180, 90, -90])
            compare(bounds(null), [180, -180, 90, -90])
            for (const doc of [null, 7, "text", [1, 2], {}, { features: {} }]) {
                let threw = false
                try { TrackMap.documentBounds(doc) } catch (error) { threw = true }
                verify(threw, JSON.stringify(doc))
            }
        }

        function test_gpx_order_data() {
            const p = (name, description) => ({ name: name, description: description })
            return [
                { tag: "by the distance a description starts with", points: [p("B", "053"), p("C", "054"), p("A", "052")],
                  order: ["A", "B", "C"] },
                { tag: "no number counts as 0, ties keep their order",
                  points: [p("x", "120 m"), p("y", ""), p("z", "Pit"), p("w", "0 m")], order: ["y", "z", "w", "x"] },
                { tag: "the first point without a description keeps the file order",
                  points: [p("B", ""), p("A", "1")], order: ["B", "A"] },
                { tag: "none", points: [], order: [] }
            ]
        }

        function test_gpx_order(data) {
            compare(TrackMap.sortedPoints(data.points).map(point => point.name), data.order)
        }

        function test_bar_fraction_data() {
            return [
                { tag: "half the pedal", value: 50, full: 100, fraction: 0.5 },
                { tag: "above full", value: 150, full: 100, fraction: 1 },
                { tag: "below empty", value: -5, full: 100, fraction: 0 },
                { tag: "half the brake", value: 5000, full: 10000, fraction: 0.5 },
                { tag: "no value", value: undefined, full: 100, fraction: 0 },
                { tag: "not a number", value: NaN, full: 100, fraction: 0 }
            ]
        }

        function test_bar_fraction(data) {
            compare(TrackMap.barFraction(data.value, data.full), data.fraction)
        }

        // The view.

        function test_geojson_draws_each_feature_in_its_colour() {
            const view = createView({ trackMapGeoJsonFilePath: fixture("lines.geojson") })
            compare(view.trackName, "Fixture Ring")
            compare(view.featureNames, ["Start/Finish", "Sector 2", "Turn 3", "Pit Lane Corner", "Paddock", ""])
            compare([view.minLon, view.maxLon, view.minLat, view.maxLat], [0, 1, 0, 1])
            const image = mapImage(view)
            verifyColor(image, view, 0.9, 1, Style.colorPrimary, "Start/Finish")
            verifyColor(image, view, 0.9, 0.5, Style.colorGood, "Sector 2")
            verifyColor(image, view, 0.9, 0, Style.colorForeground, "Turn 3")
            verifyColor(image, view, 0.9, 0.25, Style.colorBorderAlt, "a corner of a MultiLineString")
            verifyColor(image, view, 0.2, 0.75, "blue", "inside the polygon")
            verifyColor(image, view, 0.1, 0.75, Style.colorForeground, "the polygon's edge")
            verifyColor(image, view, 0.6, 0.75, Style.colorForeground, "a line of a GeometryCollection")
            verifyEmpty(image, view, 0.8, 0.75, "between the features")
        }

        function test_single_point_computes_no_projection_and_draws_nothing() {
            const empty = createView({})
            mapImage(empty)
            const view = createView({ trackMapGeoJsonFilePath: fixture("point.geojson") })
            compare(view.trackName, "One Point")
            compare([view.minLon, view.maxLon, view.minLat, view.maxLat], [180, -180, 90, -90])
            compare([view.projection.scale, view.projection.centerProjX, view.projection.centerProjY], [1, 0, 0])
            mapImage(view)
            compare(view.mapCanvas.toDataURL(), empty.mapCanvas.toDataURL())
        }

        function test_resizing_recomputes_the_geojson_projection() {
            const view = createView({ trackMapGeoJsonFilePath: fixture("lines.geojson") })
            const scale = view.projection.scale
            view.height = 200
            fuzzyCompare(view.projection.scale, scale / 2, scale * 1e-9)
            const p = view.toScreen(0.5, 0.5)
            fuzzyCompare(p.y, 100, 0.5)
            verifyColor(mapImage(view), view, 0.9, 0.5, Style.colorGood, "Sector 2 after the resize")
        }

        function test_resizing_rescales_the_gpx_points() {
            const view = createView({ gpxFilePath: fixture("waypoints.gpx") })
            verify(view.gpxPoints.length > 1)
            const scale = view.projection.scale
            view.width = view.width / 4
            view.height = view.height / 4
            fuzzyCompare(view.projection.scale, scale / 4, scale * 1e-9)
            for (const point of view.gpxPoints) {
                const p = view.toScreen(point.lon, point.lat)
                verify(p.x >= 0 && p.x <= view.width && p.y >= 0 && p.y <= view.height, JSON.stringify(p))
            }
        }

        function test_labels_stay_inside_and_apart() {
            const placed = []
            const first = TrackMap.labelBox({ x: 395, y: 2 }, 50, 400, 300, placed)
            verify(first.x + first.width <= 400 && first.x >= 0 && first.y >= 0)
            placed.push(first)
            compare(TrackMap.labelBox({ x: 396, y: 4 }, 50, 400, 300, placed), null)
            const bottom = TrackMap.labelBox({ x: 10, y: 299 }, 50, 400, 300, placed)
            compare([bottom.x, bottom.y + bottom.height], [20, 300])
        }

        function test_unreadable_or_invalid_geojson_keeps_the_map_data() {
            return [
                { tag: "missing", file: "missing.geojson", warning: null },
                { tag: "not JSON", file: "invalid.geojson", warning: /^Error parsing GeoJSON: SyntaxError/ },
                { tag: "not a collection", file: "notcollection.geojson", warning: /^Error parsing GeoJSON: TypeError/ }
            ]
        }

        function test_unreadable_or_invalid_geojson_keeps_the_map(data) {
            const view = createView({ trackMapGeoJsonFilePath: fixture("lines.geojson") })
            const before = mapImage(view)
            const scale = view.projection.scale
            if (data.warning)
                ignoreWarning(data.warning)
            settings.trackMapGeoJsonFilePath = fixture(data.file)
            verify(view.loadingGeoJson)
            tryCompare(view, "loadingGeoJson", false)
            compare(view.trackName, "Fixture Ring")
            compare(view.featureNames.length, 6)
            compare(view.projection.scale, scale)
            verify(mapImage(view).equals(before))
        }

        function test_waypoints_draw_circles_and_labels_and_lines_only_when_connected() {
            const view = createView({ gpxFilePath: fixture("waypoints.gpx"), connectGpxWaypoints: false })
            compare(view.gpxPoints.map(p => p.name), ["Pit", "CAUTION Hairpin", "DANGER Wall"])
            compare(view.gpxPoints[2], { name: "DANGER Wall", lat: 1, lon: 1, type: "waypoint", description: "" })
            let image = mapImage(view)
            verifyColor(image, view, 0, 0, "#00CC00", "a plain waypoint")
            verifyColor(image, view, 1, 0, "#FFD700", "a CAUTION waypoint")
            verifyColor(image, view, 1, 1, "#FF4444", "a DANGER waypoint")
            const label = view.toScreen(0, 0)
            verify(near(image.pixel(Math.round(label.x + 11), Math.round(label.y + 5)), "#000000"),
                   "the label's dark box")
            verifyEmpty(image, view, 0.5, 0, "no line while not connected")

            settings.connectGpxWaypoints = true
            image = mapImage(view)
            verifyColor(image, view, 0.5, 0, "#AAAAAA", "the first line")
            verifyColor(image, view, 1, 0.5, "#AAAAAA", "the second line")
            verifyEmpty(image, view, 0.5, 0.5, "the line is not closed")
        }

        function test_track_points_always_draw_the_line_and_no_circles() {
            const view = createView({ gpxFilePath: fixture("trackpoints.gpx"), connectGpxWaypoints: false })
            compare(view.gpxPoints.map(p => p.name), ["Track Point 1", "Track Point 2", "Track Point 3"])
            const image = mapImage(view)
            verifyColor(image, view, 0.5, 0, "#AAAAAA", "the line")
            verifyColor(image, view, 1, 0, "#AAAAAA", "no circle at a track point")
        }

        function test_waypoints_connect_in_distance_order() {
            const view = createView({ gpxFilePath: fixture("distances.gpx") })
            compare(view.gpxPoints.map(p => p.description), ["052", "053", "054"])
            const image = mapImage(view)
            verifyColor(image, view, 0.25, 0.5, "#AAAAAA", "052 to 053")
            verifyColor(image, view, 0.75, 0.5, "#AAAAAA", "053 to 054")
            verifyEmpty(image, view, 0.5, 0, "054 is not joined to 052")
        }

        function test_gpx_setting_as_a_file_url() {
            const url = fixture("waypoints.gpx")
            verify(url.startsWith("file:///"))
            const view = createView({ gpxFilePath: url })
            compare(view.gpxPoints.length, 3)
            const path = createView({ gpxFilePath: url.substring("file://".length) })
            compare(path.gpxPoints, view.gpxPoints)
        }

        function test_gpx_failures_draw_nothing_new_data() {
            return [
                { tag: "missing", file: "missing.gpx", warnings: [/Failed to open file: file:\/\/\/.*missing.gpx/,
                                                                  /^Error loading GPX file: Failed to open file/] },
                { tag: "not gpx", file: "notgpx.gpx", warnings: [/Root element is not 'gpx'/,
                                                                 "Error loading GPX file: Root element is not 'gpx'"] },
                { tag: "no points", file: "nopoints.gpx", warnings: ["No points found in GPX file"] }
            ]
        }

        function test_gpx_failures_draw_nothing_new(data) {
            const view = createView({ gpxFilePath: fixture("waypoints.gpx") })
            const before = mapImage(view)
            const scale = view.projection.scale
            for (const warning of data.warnings)
                ignoreWarning(warning)
            settings.gpxFilePath = fixture(data.file)
            compare(view.gpxPoints.length, 3)
            compare(view.projection.scale, scale)
            verify(mapImage(view).equals(before))
        }

        function test_gpx_after_geojson_drops_the_outline() {
            const view = createView({ trackMapGeoJsonFilePath: fixture("lines.geojson") })
            settings.trackMapGeoJsonFilePath = ""
            compare(view.featureNames.length, 6)
            settings.gpxFilePath = fixture("trackpoints.gpx")
            compare(view.geoJson, null)
            compare(view.featureNames, [])
            compare(view.trackName, "")
            compare(view.gpxPoints.length, 3)
            const image = mapImage(view)
            verifyEmpty(image, view, 0.5, 1, "the old outline")
            verifyColor(image, view, 0.5, 0, "#AAAAAA", "the track")
        }

        function test_geojson_after_gpx_drops_the_points() {
            const view = createView({ gpxFilePath: fixture("waypoints.gpx") })
            const waypoint = view.toScreen(1, 1)
            settings.gpxFilePath = ""
            compare(view.gpxPoints.length, 3)
            settings.trackMapGeoJsonFilePath = fixture("other.geojson")
            compare(view.gpxPoints, [])
            tryCompare(view, "loadingGeoJson", false)
            compare(view.featureNames, ["Back Straight"])
            const image = mapImage(view)
            verify(near(image.pixel(Math.round(waypoint.x), Math.round(waypoint.y)), view.color), "the old waypoint")
            verifyColor(image, view, 10.005, 50.005, Style.colorBorderAlt, "the new line")
        }

        function test_a_late_geojson_does_not_return_after_a_gpx_choice() {
            const view = createView({})
            settings.trackMapGeoJsonFilePath = fixture("lines.geojson")
            settings.gpxFilePath = fixture("waypoints.gpx")
            tryCompare(view, "loadingGeoJson", false)
            compare(view.geoJson, null)
            compare(view.gpxPoints.length, 3)
        }

        function test_the_shipped_course() {
            const geo = createView({ trackMapGeoJsonFilePath: courseUrl + "vireloop-ring.geojson" })
            compare(geo.trackName, "Vireloop Ring")
            compare(geo.featureNames.slice(0, 4), ["Track Outline", "Start/Finish", "Sector 2", "Sector 3"])
            verify(geo.featureNames.filter(name => name.startsWith("Corner")).length >= 5)
            verifyColor(mapImage(geo), geo, 10, 51, Style.colorPrimary, "the start line")

            const gpx = createView({ gpxFilePath: courseUrl + "vireloop-ring.gpx" })
            const distances = gpx.gpxPoints.map(point => parseInt(point.description))
            compare(distances[0], 0)
            verify(distances.every((d, i) => i === 0 || d >= distances[i - 1]))
            compare(gpx.gpxPoints[0].name, "Start/Finish")
            verifyColor(mapImage(gpx), gpx, 10, 51, "#00CC00", "the start waypoint")
        }

        // Live values.

        function test_marker_shown_only_with_both_coordinates() {
            const view = createView({ trackMapGeoJsonFilePath: fixture("lines.geojson") })
            const marker = view.vehicleMarker
            verify(!marker.visible)
            send(KorvanIds.idGPSLatitude, 0.5)
            verify(!marker.visible)
            send(KorvanIds.idGPSLongitude, 0.25)
            verify(marker.visible)
            compare([marker.width, marker.height, marker.border.width], [40, 40, 3])
            verify(Qt.colorEqual(marker.color, Style.colorPrimary))
            const p = view.toScreen(0.25, 0.5)
            fuzzyCompare(marker.x + marker.width / 2, p.x, 1e-6)
            fuzzyCompare(marker.y + marker.height / 2, p.y, 1e-6)
            send(KorvanIds.idGPSLongitude, 0.75)
            fuzzyCompare(marker.x + marker.width / 2, view.toScreen(0.75, 0.5).x, 1e-6)
            send(KorvanIds.idGPSLatitude, 90)
            verify(marker.visible)
            verify(isFinite(marker.y))
        }

        function test_values_missing_show_not_available() {
            const view = createView({}, true)
            compare(view.gearText.text, "Gear: N/A")
            compare(view.longitudinalText.text, "N/A")
            compare(view.lateralText.text, "N/A")
            send(KorvanIds.idGear, 3)
            compare(view.gearText.text, "Gear: " + displayOf(KorvanIds.idGear, 3))
            send(KorvanIds.idGForceLateral, -1.25)
            send(KorvanIds.idGForceLongitude, 0.5)
            compare(view.lateralText.text, displayOf(KorvanIds.idGForceLateral, -1.25) + " g")
            compare(view.longitudinalText.text, displayOf(KorvanIds.idGForceLongitude, 0.5) + " g")
        }

        function findNamed(item, name) {
            if (item.objectName === name)
                return item
            for (let i = 0; i < item.children.length; ++i) {
                const found = findNamed(item.children[i], name)
                if (found)
                    return found
            }
            return null
        }

        function test_bars_and_texts_data() {
            return [
                { tag: "half the pedal", id: KorvanIds.idPedalPositionSensor1, value: 50, bar: "accelBar", fraction: 0.5,
                  text: d => "Accel: " + d + "%" },
                { tag: "pedal beyond full", id: KorvanIds.idPedalPositionSensor1, value: 130, bar: "accelBar", fraction: 1,
                  text: d => "Accel: " + d + "%" },
                { tag: "brake at 2500 kPa", id: KorvanIds.idBrakePressureFront, value: 2500.4, bar: "brakeBar",
                  fraction: 0.25004, text: d => "Brake: " + Math.round(parseFloat(d)) + " kPa" },
                { tag: "brake beyond 10000 kPa", id: KorvanIds.idBrakePressureFront, value: 12000, bar: "brakeBar",
                  fraction: 1, text: d => "Brake: " + Math.round(parseFloat(d)) + " kPa" },
                { tag: "brake below zero", id: KorvanIds.idBrakePressureFront, value: -40, bar: "brakeBar",
                  fraction: 0, text: d => "Brake: " + Math.round(parseFloat(d)) + " kPa" },
                { tag: "speed", id: KorvanIds.idDriveSpeed, value: 123.4, text: d => "Speed: " + d + " kph",
                  label: "speedText" },
                { tag: "power", id: KorvanIds.idEnginePower, value: 250, text: d => "Power: " + d + " kW",
                  label: "powerText" },
                { tag: "torque", id: KorvanIds.idEngineTorque, value: 410, text: d => "Torque: " + d + " Nm",
                  label: "torqueText" },
                { tag: "steering rounded", id: KorvanIds.idSteeringWheelAngle, value: -12.6, text: d => "-13°",
                  label: "steeringText" }
            ]
        }

        function test_bars_and_texts(data) {
            const view = createView({}, true)
            const display = displayOf(data.id, data.value)
            verify(display.length > 0)
            if (data.bar) {
                const bar = findNamed(view.driverPanel, data.bar)
                const fill = findNamed(bar, "barFill")
                compare(bar.height, 30)
                fuzzyCompare(fill.width, bar.width * data.fraction, 1e-6)
                compare(bar.text, data.text(display))
            } else {
                compare(findNamed(view.driverPanel, data.label).text, data.text(display))
            }
        }

        function test_steering_wheel_turns_with_the_angle() {
            const view = createView({}, true)
            view.driverPanel.opacity = 1
            const wheel = findNamed(view.driverPanel, "steeringWheel")
            compare(wheel.height, 90)
            // Whether a spoke points left, and whether one points up.
            const spokes = () => {
                const image = grab(wheel)
                return [near(image.pixel(wheel.width / 2 - 25, wheel.height / 2), Style.colorForeground),
                        near(image.pixel(wheel.width / 2, wheel.height / 2 - 25), Style.colorForeground)]
            }
            painted.target = wheel
            painted.clear()
            wheel.requestPaint()
            painted.wait()
            compare(spokes(), [true, false])
            // Turned left by a quarter: the right spoke points up, the lower one right.
            send(KorvanIds.idSteeringWheelAngle, 90)
            painted.wait()
            compare(spokes(), [false, true])
        }

        function test_g_force_dot_reaches_the_edge_at_3_g_data() {
            return [
                { tag: "3 g right", lateral: 3, longitudinal: 0, at: [1, 0.5] },
                { tag: "3 g forward", lateral: 0, longitudinal: 3, at: [0.5, 0] },
                { tag: "1.5 g braking left", lateral: -1.5, longitudinal: -1.5, at: [0.25, 0.75] }
            ]
        }

        function test_g_force_dot_reaches_the_edge_at_3_g(data) {
            const view = createView({}, true)
            view.gForcePanel.opacity = 1
            const plot = findNamed(view.gForcePanel, "gForcePlot")
            compare([plot.width, plot.height], [180, 180])
            painted.target = plot
            send(KorvanIds.idGForceLateral, data.lateral)
            send(KorvanIds.idGForceLongitude, data.longitudinal)
            const dot = TrackMap.gForceDot(data.lateral, data.longitudinal, plot.width, plot.height)
            fuzzyCompare(dot.x, data.at[0] * plot.width, 1e-9)
            fuzzyCompare(dot.y, data.at[1] * plot.height, 1e-9)
            painted.clear()
            plot.requestPaint()
            painted.wait()
            const image = grab(plot)
            // Three pixels inside the dot, towards the middle.
            const x = Math.round(dot.x + 3 * Math.sign(plot.width / 2 - dot.x))
            const y = Math.round(dot.y + 3 * Math.sign(plot.height / 2 - dot.y))
            verify(near(image.pixel(x, y), Style.colorPrimary), image.pixel(x, y))
        }

        function test_panels_start_in_their_corners_and_stay_inside_when_dragged() {
            const view = createView({}, true)
            const driver = view.driverPanel
            const gForce = view.gForcePanel
            compare([driver.x, driver.y, driver.width, driver.height], [600 - 210, 400 - 360, 200, 350])
            compare([gForce.x, gForce.y, gForce.width, gForce.height], [10, 10, 200, 200])
            compare([driver.radius, driver.border.width, driver.opacity], [10, 2, 0.8])

            mousePress(root, 110, 110)
            for (let step = 1; step <= 10; ++step)
                mouseMove(root, 110 + step * 60, 110 + step * 60)
            fuzzyCompare(gForce.opacity, 0.9, 1e-6)
            mouseRelease(root, 710, 710)
            compare([gForce.x, gForce.y], [400, 200])
            fuzzyCompare(gForce.opacity, 0.8, 1e-6)

            mouseDrag(driver, 100, 100, -1000, -1000)
            compare([driver.x, driver.y], [0, 0])
        }
    }
}
