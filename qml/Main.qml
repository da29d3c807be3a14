import QtQuick

// The root scene of every window.
Rectangle {
    id: root

    color: "black"

    Text {
        anchors.centerIn: parent
        color: "white"
        text: qsTr("Vireloop")
        font.pixelSize: 24
    }
}
