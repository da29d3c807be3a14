import QtQuick
import Korvan 1.0

// The log of the warnings and errors among the toasts, newest at the bottom,
// with a button that clears it.
Rectangle {
    id: panel

    property int maximumEntries: 50
    readonly property alias entries: entries

    function add(message, type) {
        if (entries.count >= maximumEntries)
            entries.remove(0)
        entries.append({ message: String(message), type: type, time: Qt.formatTime(new Date(), "hh:mm:ss") })
    }

    objectName: "notificationLog"
    width: Style.notificationLogWidth
    height: Style.notificationLogHeight
    color: Style.colorLayer3
    radius: Style.notificationLogRadius

    ListModel { id: entries }

    // Keeps clicks on the panel from reaching the page below.
    MouseArea { anchors.fill: parent }

    KvText {
        id: heading
        x: 10
        y: 8
        text: qsTr("Notification log")
        font.pixelSize: Style.fontSizeNotePx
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
            onClicked: entries.clear()
        }
    }
    KvText {
        anchors.centerIn: parent
        visible: entries.count === 0
        text: qsTr("No warnings or errors recorded")
        color: Style.colorForegroundDisabled
        font.pixelSize: Style.fontSizeNotePx
    }
    ListView {
        id: list
        anchors.top: heading.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 8
        clip: true
        spacing: 4
        verticalLayoutDirection: ListView.BottomToTop
        model: entries

        delegate: Row {
            id: entry

            required property string message
            required property int type
            required property string time
            readonly property bool _error: type === ToastManager.Error

            spacing: 6
            KvFontIcon {
                id: entryIcon
                width: Style.notificationIconSize
                height: Style.notificationIconSize
                codePoint: entry._error ? FontIcons.error : FontIcons.warning
                color: entry._error ? Style.colorError : Style.colorWarning
            }
            KvText {
                id: entryTime
                width: Style.notificationTimeWidth
                text: entry.time
                color: Style.colorForegroundDisabled
                font.pixelSize: Style.notificationTimeFontSizePx
            }
            KvText {
                width: list.width - entryIcon.width - entryTime.width - 2 * entry.spacing - 8
                text: entry.message
                font.pixelSize: Style.fontSizeNotePx
                wrapMode: Text.Wrap
            }
        }
    }
}
