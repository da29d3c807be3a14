import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T

SplitView {
    id: control

    property color inactiveColor: "transparent"
    readonly property int handleThickness: 4

    handle: Rectangle {
        objectName: "splitHandle"
        implicitWidth: control.handleThickness
        implicitHeight: control.handleThickness
        color: T.SplitHandle.pressed ? Style.colorForegroundPressed
                                   : T.SplitHandle.hovered ? Style.colorForegroundHover : control.inactiveColor
    }
}
