.pragma library

// The track map's geometry and drawing, free of any scene: spherical Mercator
// on radians, bounds, the walk over GeoJSON geometries, feature colours and
// the order of GPX points.

// The Mercator y grows without bound towards the poles; this latitude keeps
// it finite (the square world map's edge).
const maxLatitude = 85.0511

const lineColor = "#AAAAAA"
const dangerColor = "#FF4444"
const cautionColor = "#FFD700"
const pointColorNormal = "#00CC00"

function project(lon, lat) {
    const clamped = Math.max(-maxLatitude, Math.min(maxLatitude, lat))
    const phi = clamped * Math.PI / 180
    return { x: lon * Math.PI / 180, y: Math.log(Math.tan(Math.PI / 4 + phi / 2)) }
}

// Screen position of a longitude/latitude pair; projection holds scale,
// centerProjX and centerProjY. North is up.
function toScreen(lon, lat, projection, width, height) {
    const p = project(lon, lat)
    return {
        x: (p.x - projection.centerProjX) * projection.scale + width / 2,
        y: (p.y - projection.centerProjY) * -projection.scale + height / 2
    }
}

function emptyBounds() {
    return { minLon: 180, maxLon: -180, minLat: 90, maxLat: -90 }
}

// A longitude and latitude in degrees, inside their ranges: anything else
// would overflow the projection.
function isPosition(value) {
    return Array.isArray(value) && value.length >= 2 && typeof value[0] === "number" && Math.abs(value[0]) <= 180
        && typeof value[1] === "number" && Math.abs(value[1]) <= 90
}

// Latitudes beyond the projection's range count as its edge, where the map
// draws them.
function extend(bounds, lon, lat) {
    const clamped = Math.max(-maxLatitude, Math.min(maxLatitude, lat))
    bounds.minLon = Math.min(bounds.minLon, lon)
    bounds.maxLon = Math.max(bounds.maxLon, lon)
    bounds.minLat = Math.min(bounds.minLat, clamped)
    bounds.maxLat = Math.max(bounds.maxLat, clamped)
}

// The new projection for bounds in a view of width by height, or null when
// it stays as it is: an empty view, or bounds without extent.
function computeProjection(bounds, width, height) {
    if (!(width > 0) || !(height > 0)) {
        console.log("Track map: no projection for a view of", width, "x", height)
        return null
    }
    const low = project(bounds.minLon, bounds.minLat)
    const high = project(bounds.maxLon, bounds.maxLat)
    const projectedWidth = high.x - low.x
    const projectedHeight = high.y - low.y
    if (!(projectedWidth > 0) || !(projectedHeight > 0))
        return null
    return {
        scale: 0.9 * Math.min(width / projectedWidth, height / projectedHeight),
        centerProjX: (low.x + high.x) / 2,
        centerProjY: (low.y + high.y) / 2
    }
}

// The features of a FeatureCollection; throws when the document is none.
function features(doc) {
    if (doc === null || typeof doc !== "object" || Array.isArray(doc) || !Array.isArray(doc.features))
        throw new TypeError("not a GeoJSON FeatureCollection")
    return doc.features
}

// A name given as text or number; any other value (an object whose
// conversion to text may throw) gives no name.
function nameText(value) {
    return typeof value === "string" || typeof value === "number" ? String(value) : ""
}

function trackName(doc) {
    return nameText(doc.name)
}

function featureName(feature) {
    const properties = feature !== null && typeof feature === "object" ? feature.properties : null
    if (properties === null || typeof properties !== "object")
        return ""
    const name = properties.Name !== undefined && properties.Name !== null ? properties.Name : properties.name
    return nameText(name).trim()
}

function featureNames(doc) {
    return features(doc).map(featureName)
}

// Calls visit(lon, lat) for every valid position at the given depth of
// nested lists (0: the value is a position).
function visitNested(value, depth, visit) {
    if (depth === 0) {
        if (isPosition(value))
            visit(value[0], value[1])
    } else if (Array.isArray(value)) {
        for (const item of value)
            visitNested(item, depth - 1, visit)
    }
}

// The geometries the map draws: points and multi-points are not drawn.
const positionDepth = {
    "LineString": 1, "Polygon": 2, "MultiLineString": 2, "MultiPolygon": 3
}

// Every drawn position of a geometry, the members of a collection included.
function forEachPosition(geometry, visit) {
    if (geometry === null || typeof geometry !== "object")
        return
    if (geometry.type === "GeometryCollection") {
        if (Array.isArray(geometry.geometries)) {
            for (const member of geometry.geometries)
                forEachPosition(member, visit)
        }
    } else if (positionDepth[geometry.type] !== undefined) {
        visitNested(geometry.coordinates, positionDepth[geometry.type], visit)
    }
}

function documentBounds(doc) {
    const bounds = emptyBounds()
    for (const feature of features(doc)) {
        if (feature !== null && typeof feature === "object")
            forEachPosition(feature.geometry, (lon, lat) => extend(bounds, lon, lat))
    }
    return bounds
}

function pointsBounds(points) {
    const bounds = emptyBounds()
    for (const point of points)
        extend(bounds, point.lon, point.lat)
    return bounds
}

// The stroke colour of a feature by its name; style gives the colours.
function featureColor(name, style) {
    const lower = name.toLowerCase()
    if (lower.length === 0)
        return style.colorForeground
    if (lower.includes("start"))
        return style.colorPrimary
    if (lower.includes("sector"))
        return style.colorGood
    if (lower.includes("corner") || lower.includes("straight"))
        return style.colorBorderAlt
    return style.colorForeground
}

function pointColor(name) {
    if (name.includes("DANGER"))
        return dangerColor
    if (name.includes("CAUTION"))
        return cautionColor
    return pointColorNormal
}

// The integer a description starts with (a course file's distance marker), or 0.
function descriptionNumber(description) {
    const number = parseInt(description, 10)
    return isNaN(number) ? 0 : number
}

// Points in distance order when the first one carries a description; equal
// distances keep their file order.
function sortedPoints(points) {
    if (points.length === 0 || points[0].description.length === 0)
        return points
    return points.map((point, index) => ({ point: point, key: descriptionNumber(point.description), index: index }))
                 .sort((a, b) => a.key - b.key || a.index - b.index)
                 .map(entry => entry.point)
}

// Whether a line joins the points: always for a recorded track, otherwise
// as the "Connect Waypoints" setting says.
function connectsPoints(points, connectWaypoints) {
    return points.every(point => point.type === "trackpoint") || connectWaypoints
}

function tracePath(ctx, positions, close, projection, width, height) {
    if (!Array.isArray(positions))
        return
    let first = true
    for (const position of positions) {
        if (!isPosition(position))
            continue
        const p = toScreen(position[0], position[1], projection, width, height)
        if (first)
            ctx.moveTo(p.x, p.y)
        else
            ctx.lineTo(p.x, p.y)
        first = false
    }
    if (close && !first)
        ctx.closePath()
}

function drawGeometry(ctx, geometry, projection, width, height) {
    if (geometry === null || typeof geometry !== "object")
        return
    const coordinates = Array.isArray(geometry.coordinates) ? geometry.coordinates : []
    switch (geometry.type) {
    case "Polygon":
        ctx.beginPath()
        for (const ring of coordinates)
            tracePath(ctx, ring, true, projection, width, height)
        ctx.fill()
        ctx.stroke()
        break
    case "LineString":
        ctx.beginPath()
        tracePath(ctx, coordinates, false, projection, width, height)
        ctx.stroke()
        break
    case "MultiPolygon":
        for (const polygon of coordinates)
            drawGeometry(ctx, { type: "Polygon", coordinates: polygon }, projection, width, height)
        break
    case "MultiLineString":
        for (const line of coordinates)
            drawGeometry(ctx, { type: "LineString", coordinates: line }, projection, width, height)
        break
    case "GeometryCollection":
        if (Array.isArray(geometry.geometries)) {
            for (const member of geometry.geometries)
                drawGeometry(ctx, member, projection, width, height)
        }
        break
    default: // Point and MultiPoint draw nothing
        break
    }
}

// Every feature in document order, each in the colour of its name.
function drawGeoJson(ctx, doc, names, projection, width, height, style) {
    features(doc).forEach((feature, index) => {
        if (feature === null || typeof feature !== "object")
            return
        ctx.strokeStyle = featureColor(names[index] ?? "", style)
        drawGeometry(ctx, feature.geometry, projection, width, height)
    })
}

// The joining line, then a circle and a label for every point that is not
// a track point. fontFamily names a family the system has.
function drawGpx(ctx, points, connectWaypoints, projection, width, height, fontFamily) {
    const screen = points.map(point => toScreen(point.lon, point.lat, projection, width, height))
    if (connectsPoints(points, connectWaypoints)) {
        ctx.beginPath()
        ctx.lineWidth = 2
        ctx.strokeStyle = lineColor
        screen.forEach((p, index) => index === 0 ? ctx.moveTo(p.x, p.y) : ctx.lineTo(p.x, p.y))
        ctx.stroke()
    }
    ctx.font = "12px \"" + fontFamily + "\""
    ctx.textAlign = "left"
    ctx.textBaseline = "top"
    const labels = []
    points.forEach((point, index) => {
        if (point.type === "trackpoint")
            return
        const p = screen[index]
        ctx.beginPath()
        ctx.arc(p.x, p.y, 6, 0, 2 * Math.PI)
        ctx.fillStyle = pointColor(point.name)
        ctx.fill()
        ctx.strokeStyle = "white"
        ctx.lineWidth = 2
        ctx.stroke()
        const box = labelBox(p, ctx.measureText(point.name).width + 4, width, height, labels)
        if (box === null)
            return
        labels.push(box)
        ctx.fillStyle = "rgba(0, 0, 0, 0.5)"
        ctx.fillRect(box.x, box.y, box.width, box.height)
        ctx.fillStyle = "white"
        ctx.fillText(point.name, box.x + 2, box.y + 2)
    })
}

function overlaps(a, b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height
}

// The box of a point's label, 14 high: right of the point, or left of it
// where the right side would leave the view, kept inside the view's height;
// null when it would cover one of the labels already placed.
function labelBox(p, textWidth, width, height, placed) {
    const box = { x: p.x + 10, y: Math.max(0, Math.min(height - 14, p.y - 8)), width: textWidth, height: 14 }
    if (box.x + box.width > width)
        box.x = Math.max(0, p.x - 10 - textWidth)
    return placed.some(other => overlaps(box, other)) ? null : box
}

// The first of the wanted font families that is present, else the first present one.
function firstPresent(wanted, present) {
    return wanted.find(family => present.includes(family)) ?? present[0] ?? ""
}

// How much of a bar a value fills: value / full, within 0 and 1.
function barFraction(value, full) {
    const number = Number(value)
    if (value === undefined || value === null || value === "" || !isFinite(number))
        return 0
    return Math.max(0, Math.min(1, number / full))
}

// A display text rounded to a whole number; text that is no number stays.
function roundedText(text) {
    const number = parseFloat(text)
    return isFinite(number) ? String(Math.round(number)) : text
}

// The g-force dot in a plot of width by height: 3 g reaches the edge,
// forward acceleration is up.
function gForceDot(lateral, longitudinal, width, height) {
    return { x: width / 2 + lateral / 3 * width / 2, y: height / 2 - longitudinal / 3 * height / 2 }
}
