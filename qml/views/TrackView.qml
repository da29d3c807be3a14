import QtQuick
import Korvan 1.0
import Korvan.UIComponents 1.0
import "TrackMap.js" as TrackMap

// The track map: a GeoJSON course or the points of a GPX file drawn in their
// own Mercator projection, the vehicle's live position on it, and two
// floating panels with the driver's inputs and the g-forces.
Rectangle {
    id: trackView

    // The window's context objects; tests set their own.
    property var settings: typeof settingsPresenter !== "undefined" ? settingsPresenter : null
    property var realtimeData: typeof realtimeChannelData !== "undefined" ? realtimeChannelData : null

    // Map state: the GeoJSON document or null, its feature names, the GPX
    // points ({ name, lat, lon, type, description }), their bounds and the projection.
    property var geoJson: null
    property var featureNames: []
    property var gpxPoints: []
    property real minLon: 180
    property real maxLon: -180
    property real minLat: 90
    property real maxLat: -90
    readonly property QtObject projection: QtObject {
        property real scale: 1.0
        property real centerProjX: 0
        property real centerProjY: 0
    }
    property string trackName: ""
    // While a GeoJSON file is being read.
    readonly property bool loadingGeoJson: _pendingGeoJson > 0

    readonly property alias mapCanvas: mapCanvas
    readonly property alias vehicleMarker: vehicleMarker
    readonly property alias driverPanel: driverPanel
    readonly property alias gForcePanel: gForcePanel
    readonly property alias gearText: gearText
    readonly property alias longitudinalText: longitudinalText
    readonly property alias lateralText: lateralText

    // A response is used only while no later choice replaced the GeoJSON file.
    property int _geoJsonRequest: 0
    property int _pendingGeoJson: 0
    // A family the system has for the canvas labels, the program's own first:
    // the canvas warns about any other (aliases such as "Sans Serif" too) and
    // draws with its default.
    readonly property string _labelFontFamily: TrackMap.firstPresent(["Inter", "Liberation Sans", "DejaVu Sans"],
                                                                     Qt.fontFamilies())

    objectName: "TrackView"
    color: Style.colorLayers[1]
    // The marker and the panels stay inside the page, off the menu bar.
    clip: true

    function toScreen(lon, lat) {
        return TrackMap.toScreen(lon, lat, { scale: projection.scale, centerProjX: projection.centerProjX,
                                             centerProjY: projection.centerProjY }, width, height)
    }

    // New bounds, and the projection for them when they have an extent.
    function updateProjection(bounds) {
        minLon = bounds.minLon
        maxLon = bounds.maxLon
        minLat = bounds.minLat
        maxLat = bounds.maxLat
        const next = TrackMap.computeProjection(bounds, width, height)
        if (next === null)
            return
        projection.scale = next.scale
        projection.centerProjX = next.centerProjX
        projection.centerProjY = next.centerProjY
    }

    function _currentBounds() {
        return { minLon: minLon, maxLon: maxLon, minLat: minLat, maxLat: maxLat }
    }

    function loadGeoJson(url) {
        const request = new XMLHttpRequest()
        const serial = ++_geoJsonRequest
        request.onreadystatechange = function() {
            if (request.readyState !== XMLHttpRequest.DONE)
                return
            --trackView._pendingGeoJson
            if (serial !== trackView._geoJsonRequest)
                return
            // A missing or unreadable file ends with another status: the map stays.
            if (request.status === 200)
                trackView._applyGeoJson(request.responseText)
            else
                console.log("Track map: cannot read", url)
        }
        request.open("GET", url)
        ++_pendingGeoJson
        request.send()
    }

    function _applyGeoJson(text) {
        let doc = null
        let names = []
        let bounds = null
        try {
            doc = JSON.parse(text)
            names = TrackMap.featureNames(doc)
            bounds = TrackMap.documentBounds(doc)
        } catch (error) {
            console.warn("Error parsing GeoJSON:", error)
            return
        }
        trackName = TrackMap.trackName(doc)
        featureNames = names
        geoJson = doc
        updateProjection(bounds)
        mapCanvas.requestPaint()
    }

    function loadGpx(path) {
        const parser = gpxParser
        let points = []
        try {
            points = parser.parseGpxFile(path).map(entry => ({
                name: entry.name, lat: entry.lat, lon: entry.lon, type: entry.type, description: entry.description
            }))
            points = TrackMap.sortedPoints(points)
        } catch (error) {
            console.warn("Error loading GPX file:", error, parser.lastError())
            return
        }
        if (parser.lastError().length > 0) {
            console.warn("Error loading GPX file:", parser.lastError())
            return
        }
        if (points.length === 0) {
            console.warn("No points found in GPX file")
            return
        }
        gpxPoints = points
        updateProjection(TrackMap.pointsBounds(points))
        mapCanvas.requestPaint()
    }

    function _dropGeoJson() {
        ++_geoJsonRequest
        geoJson = null
        featureNames = []
        trackName = ""
        mapCanvas.requestPaint()
    }

    function _dropGpx() {
        gpxPoints = []
        mapCanvas.requestPaint()
    }

    onWidthChanged: _resized()
    onHeightChanged: _resized()

    function _resized() {
        if (geoJson === null && gpxPoints.length === 0)
            return
        updateProjection(_currentBounds())
        mapCanvas.requestPaint()
    }

    Component.onCompleted: {
        if (!settings)
            return
        if (settings.trackMapGeoJsonFilePath.length > 0)
            loadGeoJson(settings.trackMapGeoJsonFilePath)
        // The setting is passed as it stands: the parser reads file URLs and paths.
        if (settings.gpxFilePath.length > 0)
            loadGpx(settings.gpxFilePath)
    }

    GpxFileParser { id: gpxParser }

    RealtimeChannelValueModel { id: latitude; realTimeDataSource: trackView.realtimeData; channelId: KorvanIds.idGPSLatitude }
    RealtimeChannelValueModel { id: longitude; realTimeDataSource: trackView.realtimeData; channelId: KorvanIds.idGPSLongitude }
    RealtimeChannelValueModel { id: speed; realTimeDataSource: trackView.realtimeData; channelId: KorvanIds.idDriveSpeed }
    RealtimeChannelValueModel { id: steering; realTimeDataSource: trackView.realtimeData; channelId: KorvanIds.idSteeringWheelAngle }
    RealtimeChannelValueModel { id: pedal; realTimeDataSource: trackView.realtimeData; channelId: KorvanIds.idPedalPositionSensor1 }
    RealtimeChannelValueModel { id: brake; realTimeDataSource: trackView.realtimeData; channelId: KorvanIds.idBrakePressureFront }
    RealtimeChannelValueModel { id: gear; realTimeDataSource: trackView.realtimeData; channelId: KorvanIds.idGear }
    RealtimeChannelValueModel { id: power; realTimeDataSource: trackView.realtimeData; channelId: KorvanIds.idEnginePower }
    RealtimeChannelValueModel { id: torque; realTimeDataSource: trackView.realtimeData; channelId: KorvanIds.idEngineTorque }
    RealtimeChannelValueModel { id: lateralG; realTimeDataSource: trackView.realtimeData; channelId: KorvanIds.idGForceLateral }
    RealtimeChannelValueModel { id: longitudinalG; realTimeDataSource: trackView.realtimeData; channelId: KorvanIds.idGForceLongitude }

    Canvas {
        id: mapCanvas
        anchors.fill: parent

        onPaint: {
            const ctx = getContext("2d")
            ctx.clearRect(0, 0, width, height)
            ctx.strokeStyle = TrackMap.lineColor
            ctx.fillStyle = "blue"
            ctx.lineWidth = 3
            const view = trackView
            if (view.geoJson !== null)
                TrackMap.drawGeoJson(ctx, view.geoJson, view.featureNames, view.projection, width, height, Style)
            if (view.gpxPoints.length === 0)
                return
            const p = view.projection
            if (p.scale === 0 || (p.centerProjX === 0 && p.centerProjY === 0))
                view.updateProjection(TrackMap.pointsBounds(view.gpxPoints))
            if (p.scale === 0) {
                console.warn("Track map: no projection for the GPX points")
                return
            }
            TrackMap.drawGpx(ctx, view.gpxPoints, view.settings?.connectGpxWaypoints ?? false, p, width, height,
                             view._labelFontFamily)
        }
    }

    KvText {
        id: trackNameText
        objectName: "trackName"
        anchors.top: parent.top
        anchors.topMargin: 10
        anchors.horizontalCenter: parent.horizontalCenter
        font.pixelSize: 30
        text: trackView.trackName
    }

    Rectangle {
        id: vehicleMarker

        readonly property bool _known: latitude.valid && longitude.valid && isFinite(latitude.value)
                                       && isFinite(longitude.value)
        readonly property var _position: _known ? trackView.toScreen(longitude.value, latitude.value) : null

        objectName: "vehicleMarker"
        visible: _known
        x: _known ? _position.x - width / 2 : 0
        y: _known ? _position.y - height / 2 : 0
        width: 40
        height: 40
        radius: 20
        color: Style.colorPrimary
        border.color: Style.colorForeground
        border.width: 3
    }

    // A floating panel that can be dragged anywhere inside the view.
    component Panel: Rectangle {
        id: panel

        default property alias content: contentArea.data
        readonly property bool dragging: dragArea.drag.active

        color: Style.colorBackground
        opacity: dragging ? 0.9 : 0.8
        radius: 10
        border.color: Style.colorBorder
        border.width: 2

        MouseArea {
            id: dragArea
            anchors.fill: parent
            cursorShape: Qt.SizeAllCursor
            drag.target: panel
            drag.minimumX: 0
            drag.minimumY: 0
            drag.maximumX: Math.max(0, (panel.parent?.width ?? 0) - panel.width)
            drag.maximumY: Math.max(0, (panel.parent?.height ?? 0) - panel.height)
        }
        Item {
            id: contentArea
            anchors.fill: parent
            anchors.margins: 10
        }
    }

    // A bordered bar filled from the left, with its text over it.
    component Bar: Rectangle {
        property real fraction: 0
        property color fillColor: Style.colorGood
        property alias text: barText.text

        width: parent.width
        height: 30
        color: "transparent"
        border.color: Style.colorBorder
        border.width: 1

        Rectangle {
            objectName: "barFill"
            width: parent.width * parent.fraction
            height: parent.height
            color: parent.fillColor
        }
        KvText {
            id: barText
            anchors.centerIn: parent
        }
    }

    Panel {
        id: driverPanel
        objectName: "driverPanel"
        x: trackView.width - width - 10
        y: trackView.height - height - 10
        width: 200
        height: 350

        Column {
            anchors.fill: parent
            spacing: 10

            Canvas {
                id: steeringWheel

                readonly property real angle: steering.valid && isFinite(steering.value) ? steering.value : 0

                objectName: "steeringWheel"
                width: parent.width
                height: 90
                onAngleChanged: requestPaint()
                onPaint: {
                    const ctx = getContext("2d")
                    ctx.reset()
                    ctx.translate(width / 2, height / 2)
                    ctx.rotate(-angle * Math.PI / 180)
                    ctx.strokeStyle = Style.colorForeground
                    ctx.fillStyle = Style.colorForeground
                    ctx.beginPath()
                    ctx.arc(0, 0, 10, 0, 2 * Math.PI)
                    ctx.fill()
                    ctx.lineWidth = 4
                    ctx.beginPath()
                    for (const direction of [0, Math.PI, Math.PI / 2]) {
                        ctx.moveTo(10 * Math.cos(direction), 10 * Math.sin(direction))
                        ctx.lineTo(40 * Math.cos(direction), 40 * Math.sin(direction))
                    }
                    ctx.stroke()
                    ctx.lineWidth = 5
                    ctx.beginPath()
                    ctx.arc(0, 0, 40, 0, 2 * Math.PI)
                    ctx.stroke()
                }
            }
            KvText {
                objectName: "steeringText"
                anchors.horizontalCenter: parent.horizontalCenter
                font.pixelSize: Style.fontSizeHeaderPx
                text: Math.round(steeringWheel.angle) + "°"
            }
            Bar {
                objectName: "accelBar"
                fraction: TrackMap.barFraction(pedal.value, 100)
                fillColor: Style.colorGood
                text: qsTr("Accel: %1%").arg(pedal.displayValue)
            }
            Bar {
                objectName: "brakeBar"
                // 10000 kPa fills the bar.
                fraction: TrackMap.barFraction(brake.value, 10000)
                fillColor: Style.colorError
                text: qsTr("Brake: %1 kPa").arg(TrackMap.roundedText(brake.displayValue))
            }
            KvText {
                id: gearText
                objectName: "gearText"
                font.pixelSize: 24
                text: qsTr("Gear: %1").arg(gear.valid ? gear.displayValue : qsTr("N/A"))
            }
            KvText {
                objectName: "speedText"
                font.pixelSize: Style.fontSizeHeaderPx
                text: qsTr("Speed: %1 kph").arg(speed.displayValue)
            }
            KvText {
                objectName: "powerText"
                font.pixelSize: Style.fontSizeHeaderPx
                text: qsTr("Power: %1 kW").arg(power.displayValue)
            }
            KvText {
                objectName: "torqueText"
                font.pixelSize: Style.fontSizeHeaderPx
                text: qsTr("Torque: %1 Nm").arg(torque.displayValue)
            }
        }
    }

    Panel {
        id: gForcePanel
        objectName: "gForcePanel"
        x: 10
        y: 10
        width: 200
        height: 200

        Canvas {
            id: gForcePlot

            readonly property bool known: lateralG.valid && longitudinalG.valid
            readonly property real lateral: lateralG.valid ? Number(lateralG.value) : 0
            readonly property real longitudinal: longitudinalG.valid ? Number(longitudinalG.value) : 0

            objectName: "gForcePlot"
            anchors.fill: parent
            onKnownChanged: requestPaint()
            onLateralChanged: requestPaint()
            onLongitudinalChanged: requestPaint()
            onPaint: {
                const ctx = getContext("2d")
                ctx.reset()
                ctx.strokeStyle = Style.colorBorder
                ctx.lineWidth = 1
                ctx.beginPath()
                for (let i = 0; i <= 6; ++i) {
                    ctx.moveTo(i * width / 6, 0)
                    ctx.lineTo(i * width / 6, height)
                    ctx.moveTo(0, i * height / 6)
                    ctx.lineTo(width, i * height / 6)
                }
                ctx.stroke()
                ctx.strokeStyle = Style.colorForeground
                ctx.lineWidth = 2
                ctx.beginPath()
                ctx.moveTo(width / 2, 0)
                ctx.lineTo(width / 2, height)
                ctx.moveTo(0, height / 2)
                ctx.lineTo(width, height / 2)
                ctx.stroke()
                if (!known)
                    return
                const dot = TrackMap.gForceDot(lateral, longitudinal, width, height)
                ctx.fillStyle = Style.colorPrimary
                ctx.beginPath()
                ctx.arc(dot.x, dot.y, 6, 0, 2 * Math.PI)
                ctx.fill()
            }
        }
        KvText {
            id: longitudinalText
            objectName: "longitudinalText"
            x: gForcePlot.width / 2 + 4
            y: 0
            font.pixelSize: Style.fontSizeNormalPx
            text: longitudinalG.valid ? qsTr("%1 g").arg(longitudinalG.displayValue) : qsTr("N/A")
        }
        KvText {
            id: lateralText
            objectName: "lateralText"
            anchors.right: gForcePlot.right
            y: gForcePlot.height / 2 + 2
            font.pixelSize: Style.fontSizeNormalPx
            text: lateralG.valid ? qsTr("%1 g").arg(lateralG.displayValue) : qsTr("N/A")
        }
    }

    Connections {
        target: trackView.settings
        ignoreUnknownSignals: true

        function onGpxFilePathChanged() {
            if (trackView.settings.gpxFilePath.length === 0)
                return
            trackView._dropGeoJson()
            trackView.loadGpx(trackView.settings.gpxFilePath)
        }
        function onTrackMapGeoJsonFilePathChanged() {
            if (trackView.settings.trackMapGeoJsonFilePath.length === 0)
                return
            trackView._dropGpx()
            trackView.loadGeoJson(trackView.settings.trackMapGeoJsonFilePath)
        }
        function onConnectGpxWaypointsChanged() {
            mapCanvas.requestPaint()
        }
    }
}
