import QtQuick

// A swatch of the backend's colour. Drag it to copy the colour; drop a
// colour on it to take that one.
Item {
    id: sampler

    property var backend: null
    readonly property color color: backend ? backend.currentColor : "transparent"
    // What a drop target reads of this drag source.
    readonly property var dragMimeData: ({ "application/x-color": sampler.color })

    signal clicked
    signal doubleClicked

    width: 50
    height: 50

    Item {
        id: swatch
        width: sampler.width
        height: sampler.height

        Image {
            anchors.fill: parent
            visible: sampler.color.a < 1
            source: "assets/alphaBackground.png"
            fillMode: Image.Tile
        }
        Rectangle {
            anchors.fill: parent
            color: sampler.color
            border.color: "lightgrey"
        }

        Drag.active: mouse.drag.active
        Drag.source: sampler
        Drag.keys: ["application/x-color"]
        Drag.supportedActions: Qt.CopyAction
        Drag.proposedAction: Qt.CopyAction
        Drag.hotSpot.x: width / 2
        Drag.hotSpot.y: height / 2
    }

    MouseArea {
        id: mouse
        anchors.fill: parent
        drag.target: swatch
        onClicked: sampler.clicked()
        onDoubleClicked: sampler.doubleClicked()
        onReleased: {
            swatch.Drag.drop()
            swatch.x = 0
            swatch.y = 0
        }
    }

    DropArea {
        anchors.fill: parent
        keys: ["application/x-color"]
        onEntered: drag => {
            if (drag.source === sampler)
                drag.accepted = false
        }
        onDropped: drop => {
            const payload = drop.source && drop.source.dragMimeData ? drop.source.dragMimeData : {}
            const color = drop.hasColor ? drop.colorData : payload["application/x-color"]
            if (color === undefined || !sampler.backend || drop.proposedAction !== Qt.CopyAction)
                return
            sampler.backend.currentColor = color
            drop.acceptProposedAction()
        }
    }
}
