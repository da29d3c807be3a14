pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import ColorPicker 1.0

// The recently used colours as a row of swatches: a click takes one, a
// right click asks for the row's menu, a drag copies the colour.
Flickable {
    id: history

    property var backend: null
    property int swatchSize: 30
    property int historySize: ColorHistoryModel.historySize
    readonly property alias swatches: swatchRepeater

    signal rightClicked(int index)

    function addToHistory(color) {
        ColorHistoryModel.append(color)
    }

    onHistorySizeChanged: ColorHistoryModel.historySize = historySize
    implicitHeight: swatchSize
    contentWidth: swatchRow.width
    contentHeight: swatchSize
    flickableDirection: Flickable.HorizontalFlick
    clip: true

    Row {
        id: swatchRow
        spacing: 2

        Repeater {
            id: swatchRepeater
            model: ColorHistoryModel

            Item {
                id: swatch

                required property int index
                required property color colorRole
                readonly property var dragMimeData: ({ "application/x-color": swatch.colorRole })

                width: history.swatchSize
                height: history.swatchSize

                Item {
                    id: face
                    width: swatch.width
                    height: swatch.height

                    Image {
                        anchors.fill: parent
                        visible: swatch.colorRole.a < 1
                        source: "assets/alphaBackground.png"
                        fillMode: Image.Tile
                    }
                    Rectangle {
                        anchors.fill: parent
                        color: swatch.colorRole
                    }

                    Drag.active: mouse.drag.active
                    Drag.source: swatch
                    Drag.keys: ["application/x-color"]
                    Drag.supportedActions: Qt.CopyAction
                    Drag.proposedAction: Qt.CopyAction
                }

                MouseArea {
                    id: mouse
                    anchors.fill: parent
                    acceptedButtons: Qt.LeftButton | Qt.RightButton
                    drag.target: face
                    pressAndHoldInterval: Qt.styleHints.mousePressAndHoldInterval
                    onClicked: event => {
                        if (event.button === Qt.RightButton)
                            history.rightClicked(swatch.index)
                        else if (history.backend)
                            history.backend.currentColor = swatch.colorRole
                    }
                    onPressAndHold: tip.visible = true
                    onReleased: {
                        tip.visible = false
                        face.Drag.drop()
                        face.x = 0
                        face.y = 0
                    }
                }

                ToolTip {
                    id: tip
                    text: swatch.colorRole.toString()
                }
            }
        }
    }
}
