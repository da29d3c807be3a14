import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T

SplitView {
    id: control

    property color inactiveColor: "transparent"
    readonly property int handleThickness: 4
    // The handle takes hover and drags over this thickness, centred on
    // its drawn line.
    readonly property int handleGrabThickness: 12

    handle: Rectangle {
        id: handle
        objectName: "splitHandle"
        implicitWidth: control.handleThickness
        implicitHeight: control.handleThickness
        color: T.SplitHandle.pressed ? Style.colorForegroundPressed
                                   : T.SplitHandle.hovered ? Style.colorForegroundHover : control.inactiveColor
        containmentMask: grabArea

        Item {
            id: grabArea
            readonly property real grow: (control.handleGrabThickness - control.handleThickness) / 2
            readonly property bool across: control.orientation === Qt.Horizontal
            x: across ? -grow : 0
            y: across ? 0 : -grow
            width: handle.width + (across ? 2 * grow : 0)
            height: handle.height + (across ? 0 : 2 * grow)
        }
    }
}
