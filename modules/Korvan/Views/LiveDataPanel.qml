import QtQuick
import QtQuick.Controls.Basic
import Korvan 1.0
import Korvan.UIComponents 1.0

// Every channel that has received a live value, with its value and units,
// filtered by name.
Rectangle {
    id: panel

    // The live value list model and the channel catalogue.
    property var model: null
    property var channelManager: null
    readonly property alias filterText: filterInput.text
    readonly property alias shownModel: filter
    readonly property alias list: list

    color: Style.colorBackground
    border.width: 1
    border.color: Style.colorBorder

    BossModelFilter {
        id: filter
        sourceModel: panel.model
        pattern: filterInput.text
        filterTextRoleName: "name"
    }

    Column {
        id: header
        x: Style.dimensionPadding
        y: Style.dimensionPadding
        width: parent.width - 2 * Style.dimensionPadding
        spacing: Style.dimensionSpacing

        KvText {
            text: qsTr("Data Channels")
        }
        Row {
            width: parent.width
            spacing: Style.dimensionSpacing

            KvTextInput {
                id: filterInput
                objectName: "liveFilter"
                width: parent.width - clearButton.width - parent.spacing
                label: qsTr("Filter")
            }
            KvFontIconButton {
                id: clearButton
                objectName: "liveFilterClear"
                width: Style.dimensionControlImplicitHeight
                height: Style.dimensionControlImplicitHeight
                codePoint: FontIcons.clear
                enabled: filterInput.text.length > 0
                onClicked: filterInput.text = ""
            }
        }
        Rectangle {
            width: parent.width
            height: 1
            color: Style.colorBorderAlt
        }
    }

    ListView {
        id: list
        objectName: "liveValues"
        anchors.top: header.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: Style.dimensionPadding
        anchors.topMargin: Style.dimensionSpacing
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        model: filter
        // Rows end where the scroll bar begins, so it covers none of their text.
        readonly property real rowWidth: width - (scrollBar.visible ? scrollBar.width : 0)
        ScrollBar.vertical: KvScrollBar { id: scrollBar; policy: ScrollBar.AsNeeded }

        delegate: Item {
            id: row

            required property string name
            required property string value
            required property string units
            required property int status
            required property var channelID
            readonly property alias nameBox: nameText
            readonly property alias valueText: valueText
            readonly property alias unitsText: unitsText

            width: list.rowWidth
            height: nameText.height + 2

            KvText {
                id: nameText
                x: 3
                width: row.width * 0.55 - 10
                text: row.name
                wrapMode: Text.WordWrap
                opacity: dragger.draggedRowId === row.channelID ? 0 : 1
            }
            KvText {
                id: valueText
                anchors.left: nameText.right
                anchors.right: unitsText.left
                anchors.rightMargin: 5
                text: row.value
                horizontalAlignment: Text.AlignRight
                color: Style.channelStatusColor(row.status === 1, row.status === 2, Style.colorOverlay1)
            }
            KvText {
                id: unitsText
                x: row.width * 0.9
                width: row.width * 0.1
                text: row.units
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
        width: list.width * 0.55 - 7
        height: list.height
        list: list
        liftTo: panel
    }

    Connections {
        target: panel.channelManager
        ignoreUnknownSignals: true
        function onChannelPropertiesChanged() {
            list.forceLayout()
        }
    }
}
