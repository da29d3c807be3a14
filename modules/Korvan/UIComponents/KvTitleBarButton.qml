import QtQuick
import QtQuick.Controls.Basic

// A window button of the title bar: a 12 by 12 image on a plain background.
AbstractButton {
    id: control

    property url iconSource
    property color hoverColor: Style.colorBackgroundAlt

    implicitWidth: 40
    implicitHeight: 26
    hoverEnabled: true
    focusPolicy: Qt.NoFocus

    contentItem: Item {
        Image {
            anchors.centerIn: parent
            width: 12
            height: 12
            source: control.iconSource
            sourceSize: Qt.size(12, 12)
        }
    }

    background: Rectangle {
        color: control.hovered ? control.hoverColor : Style.colorAppBackground
    }
}
