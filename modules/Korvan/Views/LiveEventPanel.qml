import QtQuick
import QtQuick.Controls.Basic
import Korvan.UIComponents 1.0

// The most recent events with the time since each.
Rectangle {
    id: panel

    // The live event list model and the channel catalogue.
    property var model: null
    property var channelManager: null
    // Milliseconds since the epoch, set once a second; 0 before the first tick.
    property real now: 0
    property alias ticking: clock.running
    readonly property alias list: list

    function ageText(ageMs) {
        if (ageMs < 1000)
            return qsTr("just now")
        if (ageMs < 60000)
            return qsTr("%1 seconds ago").arg(Math.round(ageMs / 1000))
        if (ageMs < 3600000)
            return qsTr("%1 minutes ago").arg(Math.round(ageMs / 60000))
        return qsTr("over an hour ago")
    }

    color: Style.colorBackground
    border.width: 1
    border.color: Style.colorBorder

    Timer {
        id: clock
        interval: 1000
        repeat: true
        running: true
        onTriggered: panel.now = Date.now()
    }

    Column {
        id: header
        x: Style.dimensionPadding
        y: Style.dimensionPadding
        width: parent.width - 2 * Style.dimensionPadding
        spacing: Style.dimensionSpacing

        KvText {
            text: qsTr("Event List")
        }
        Rectangle {
            width: parent.width
            height: 1
            color: Style.colorBorderAlt
        }
    }

    ListView {
        id: list
        objectName: "liveEvents"
        anchors.top: header.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: clearButton.top
        anchors.margins: Style.dimensionPadding
        anchors.topMargin: Style.dimensionSpacing
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        model: panel.model
        // Rows end where the scroll bar begins, so it covers none of their text.
        readonly property real rowWidth: width - (scrollBar.visible ? scrollBar.width : 0)
        ScrollBar.vertical: KvScrollBar { id: scrollBar; policy: ScrollBar.AsNeeded }

        delegate: Item {
            id: row

            required property string name
            required property var channelID
            required property real timeStamp
            readonly property alias nameBox: nameText
            readonly property string ageText: panel.ageText(panel.now - timeStamp)

            width: list.rowWidth
            height: nameText.height + 2

            KvText {
                id: nameText
                x: 3
                width: row.width / 2 - 3
                text: row.name
                wrapMode: Text.WordWrap
                opacity: dragger.draggedRowId === row.channelID ? 0 : 1
            }
            KvText {
                anchors.right: parent.right
                anchors.rightMargin: 3
                text: row.ageText
                color: Style.colorOverlay1
            }
            Rectangle {
                anchors.bottom: parent.bottom
                width: parent.width
                height: 1
                color: Qt.rgba(Style.colorForeground.r, Style.colorForeground.g, Style.colorForeground.b, 0.1)
            }
        }
    }

    LiveRowDragger {
        id: dragger
        x: list.x
        y: list.y
        width: list.width / 2
        height: list.height
        list: list
        liftTo: panel
    }

    KvButton {
        id: clearButton
        objectName: "clearEvents"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 3
        text: qsTr("Clear")
        onClicked: if (panel.model) panel.model.clear()
    }

    Connections {
        target: panel.channelManager
        ignoreUnknownSignals: true
        function onChannelPropertiesChanged() {
            list.forceLayout()
        }
    }
}
