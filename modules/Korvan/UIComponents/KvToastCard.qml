import QtQuick

// One toast: its accent and glyph, the message, a close button and a
// bar that runs down until the toast expires. It slides and fades in by
// itself, so a further toast cannot cut its entrance short.
Rectangle {
    id: card

    property string message: ""
    property int durationMs: 6000
    // The colour and glyph of the toast's type.
    property color accent: Style.colorToastInfo
    property string iconCodePoint: FontIcons.info

    // Emitted once, when the toast expires or is closed.
    signal dismissed

    width: Style.toastWidth
    height: Math.max(messageText.implicitHeight, 20) + 20
    color: Style.colorLayer4
    radius: Style.toastRadius
    border.width: 1
    border.color: Qt.rgba(accent.r, accent.g, accent.b, 0.35)
    transform: Translate { id: slide }

    NumberAnimation {
        target: slide
        property: "x"
        from: card.width + 24
        to: 0
        duration: 240
        easing.type: Easing.OutCubic
        running: true
    }
    NumberAnimation on opacity {
        from: 0
        to: 1
        duration: 160
        easing.type: Easing.InQuad
    }

    Rectangle {
        width: 4
        height: parent.height
        radius: 2
        color: card.accent
    }
    KvFontIcon {
        id: typeIcon
        x: 14
        y: 10
        width: Style.toastIconSize
        height: Style.toastIconSize
        codePoint: card.iconCodePoint
        color: card.accent
    }
    KvText {
        id: messageText
        objectName: "toastMessage"
        anchors.left: typeIcon.right
        anchors.right: closeArea.left
        anchors.margins: 8
        y: 10
        text: card.message
        font.pixelSize: Style.toastFontSizePx
        wrapMode: Text.Wrap
        lineHeight: 1.3
    }
    Item {
        id: closeArea
        objectName: "toastClose"
        anchors.right: parent.right
        anchors.rightMargin: 6
        y: 8
        width: 20
        height: 20

        KvFontIcon {
            anchors.centerIn: parent
            width: 16
            height: 16
            codePoint: FontIcons.close
            color: closeMouse.containsMouse ? Style.colorForeground : Style.colorForegroundDisabled
        }
        MouseArea {
            id: closeMouse
            anchors.fill: parent
            hoverEnabled: true
            onClicked: {
                expiry.stop()
                card.dismissed()
            }
        }
    }
    Rectangle {
        id: progress
        x: 1
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 1
        height: 3
        color: Qt.rgba(card.accent.r, card.accent.g, card.accent.b, 0.55)
        NumberAnimation on width {
            from: card.width - 2
            to: 0
            duration: card.durationMs
        }
    }
    Timer {
        id: expiry
        interval: card.durationMs
        running: true
        onTriggered: card.dismissed()
    }
}
