import QtQuick

// One glyph of the icon font, square and centred.
Item {
    id: icon

    property string codePoint: ""
    property color color: Style.colorForeground
    property real iconRotation: 0

    implicitWidth: 24
    implicitHeight: 24

    Text {
        anchors.centerIn: parent
        width: Math.min(icon.width, icon.height)
        height: width
        text: icon.codePoint
        textFormat: Text.PlainText
        color: icon.color
        rotation: icon.iconRotation
        font.family: Style.iconFontFamily
        font.pixelSize: Math.max(1, height)
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }
}
