import QtQuick
import QtQuick.Controls.Basic

MenuSeparator {
    id: control

    property color colorOverride: Style.colorForegroundDisabled

    contentItem: Rectangle {
        implicitWidth: 200
        implicitHeight: 1
        color: control.colorOverride
    }
}
