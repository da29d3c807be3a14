import QtQuick
import QtQuick.Controls.Basic

TabBar {
    id: control

    property int uiLayer: 0
    property color backgroundColor: Style.colorBackground
    property int tabSpacing: 4

    contentHeight: 28
    spacing: tabSpacing
    clip: true

    background: Rectangle {
        color: control.backgroundColor
    }
}
