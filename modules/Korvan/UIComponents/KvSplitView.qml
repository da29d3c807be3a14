import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T

SplitView {
    id: control

    property color inactiveColor: "transparent"

    handle: Rectangle {
        implicitWidth: 4
        implicitHeight: 4
        color: T.SplitHandle.pressed ? Style.colorForegroundPressed
                                   : T.SplitHandle.hovered ? Style.colorForegroundHover : control.inactiveColor
    }
}
