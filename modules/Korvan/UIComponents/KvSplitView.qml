import QtQuick
import QtQuick.Controls.Basic

SplitView {
    id: control

    property color inactiveColor: "transparent"

    handle: Rectangle {
        implicitWidth: 4
        implicitHeight: 4
        color: SplitHandle.pressed ? Style.colorForegroundPressed
                                   : SplitHandle.hovered ? Style.colorForegroundHover : control.inactiveColor
    }
}
