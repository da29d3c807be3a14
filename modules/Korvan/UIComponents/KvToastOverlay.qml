import QtQuick
import Korvan 1.0

// Shows the toasts ToastManager announces, bottom right, and keeps a log of
// the warnings and errors among them.
Item {
    id: overlay

    readonly property int maximumToasts: 5
    readonly property int maximumLogEntries: 50
    readonly property int defaultDurationMs: 6000
    property int unreadCount: 0
    // Distance of the bell and its log panel from the right edge; a scene
    // moves them off a control that sits in the bottom-right corner.
    property real bellRightMargin: 16
    readonly property alias toasts: toastModel
    readonly property alias log: logModel
    readonly property alias logOpen: logPanel.visible

    function accentColor(type) {
        switch (type) {
        case 0: return Style.colorGood
        case 1: return Style.colorWarning
        case 2: return Style.colorError
        default: return "#4fc3f7"
        }
    }

    function iconFor(type) {
        switch (type) {
        case 0: return FontIcons.check_circle
        case 1: return FontIcons.warning
        case 2: return FontIcons.error
        default: return FontIcons.info
        }
    }

    function showToast(message, type, durationMs) {
        while (toastModel.count >= maximumToasts)
            toastModel.remove(0)
        toastModel.append({
            message: String(message),
            type: type,
            durationMs: durationMs > 0 ? durationMs : defaultDurationMs,
            key: Date.now().toString() + Math.random().toString()
        })
        if (type === 1 || type === 2) {
            if (logModel.count >= maximumLogEntries)
                logModel.remove(0)
            logModel.append({ message: String(message), type: type, time: Qt.formatTime(new Date(), "hh:mm:ss") })
            if (!logPanel.visible)
                ++unreadCount
        }
    }

    function removeToast(key) {
        for (let i = 0; i < toastModel.count; ++i) {
            if (toastModel.get(i).key === key) {
                toastModel.remove(i)
                return
            }
        }
    }

    function toggleLog() {
        logPanel.visible = !logPanel.visible
        if (logPanel.visible)
            unreadCount = 0
    }

    z: 999

    ListModel { id: toastModel }
    ListModel { id: logModel }

    Column {
        id: stack
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.rightMargin: 16
        anchors.bottomMargin: 40
        width: 320
        spacing: 6

        // The others move to their places; a new card slides and fades in by
        // itself, so a further toast cannot cut its entrance short.
        move: Transition {
            NumberAnimation { property: "y"; duration: 200; easing.type: Easing.OutQuad }
        }

        Repeater {
            model: toastModel

            delegate: Rectangle {
                id: card

                required property string message
                required property int type
                required property int durationMs
                required property string key
                readonly property color accent: overlay.accentColor(type)

                width: stack.width
                height: Math.max(messageText.implicitHeight, 20) + 20
                color: Style.colorLayer4
                radius: 4
                border.width: 1
                border.color: Qt.rgba(accent.r, accent.g, accent.b, 0.35)
                transform: Translate { id: slide }

                NumberAnimation {
                    target: slide
                    property: "x"
                    from: stack.width + 24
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
                    width: 18
                    height: 18
                    codePoint: overlay.iconFor(card.type)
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
                    font.pixelSize: 13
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
                            overlay.removeToast(card.key)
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
                    onTriggered: overlay.removeToast(card.key)
                }
            }
        }
    }

    Item {
        id: bell
        objectName: "notificationBell"
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.rightMargin: overlay.bellRightMargin
        anchors.bottomMargin: 8
        width: 28
        height: 28

        KvFontIcon {
            anchors.centerIn: parent
            width: 18
            height: 18
            codePoint: FontIcons.notifications
            color: bellMouse.containsMouse ? Style.colorForeground
                                           : overlay.unreadCount > 0 ? Style.colorWarning : Style.colorForegroundDisabled
        }
        Rectangle {
            anchors.right: parent.right
            anchors.top: parent.top
            width: 14
            height: 14
            radius: 7
            visible: overlay.unreadCount > 0
            color: Style.colorError

            KvText {
                objectName: "unreadBadge"
                anchors.centerIn: parent
                text: overlay.unreadCount > 9 ? "9+" : String(overlay.unreadCount)
                color: "white"
                font.pixelSize: 9
                font.bold: true
            }
        }
        MouseArea {
            id: bellMouse
            anchors.fill: parent
            hoverEnabled: true
            onClicked: overlay.toggleLog()
        }
    }

    Rectangle {
        id: logPanel
        objectName: "notificationLog"
        anchors.right: parent.right
        anchors.bottom: bell.top
        anchors.rightMargin: overlay.bellRightMargin
        width: 340
        height: 400
        visible: false
        color: Style.colorLayer3
        radius: 6

        // Keeps clicks on the panel from reaching the page below.
        MouseArea { anchors.fill: parent }

        KvText {
            id: heading
            x: 10
            y: 8
            text: qsTr("Notification log")
            font.pixelSize: 12
            font.bold: true
        }
        Item {
            objectName: "clearLog"
            anchors.right: parent.right
            anchors.rightMargin: 8
            y: 4
            width: 22
            height: 22

            KvFontIcon {
                anchors.fill: parent
                codePoint: FontIcons.delete_forever
                color: clearMouse.containsMouse ? Style.colorForeground : Style.colorForegroundDisabled
            }
            MouseArea {
                id: clearMouse
                anchors.fill: parent
                hoverEnabled: true
                onClicked: logModel.clear()
            }
        }
        KvText {
            anchors.centerIn: parent
            visible: logModel.count === 0
            text: qsTr("No warnings or errors recorded")
            color: Style.colorForegroundDisabled
            font.pixelSize: 12
        }
        ListView {
            anchors.top: heading.bottom
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.margins: 8
            clip: true
            spacing: 4
            verticalLayoutDirection: ListView.BottomToTop
            model: logModel

            delegate: Row {
                id: entry

                required property string message
                required property int type
                required property string time

                spacing: 6
                KvFontIcon {
                    width: 14
                    height: 14
                    codePoint: entry.type === 2 ? FontIcons.error : FontIcons.warning
                    color: entry.type === 2 ? Style.colorError : Style.colorWarning
                }
                KvText {
                    width: 44
                    text: entry.time
                    color: Style.colorForegroundDisabled
                    font.pixelSize: 11
                }
                KvText {
                    width: 324 - 14 - 44 - 12 - 8
                    text: entry.message
                    font.pixelSize: 12
                    wrapMode: Text.Wrap
                }
            }
        }
    }

    Connections {
        target: ToastManager
        function onToastRequested(message, type, durationMs) {
            overlay.showToast(message, type, durationMs)
        }
    }
}
