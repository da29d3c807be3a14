import QtQuick

// A panel that folds to a narrow bar at one side.
Rectangle {
    id: drawer

    default property alias content: contentArea.data
    property string title: ""
    property bool pullFromLeft: true
    property bool isClosed: false
    readonly property int titleBarHeight: 14
    property int closedWidth: titleBarHeight
    property int minimumContentWidth: 0
    property int maxmimumContentWidth: 10000
    readonly property int currentMinimumWidth: isClosed ? closedWidth : minimumContentWidth
    readonly property int currentMaximumWidth: isClosed ? closedWidth : maxmimumContentWidth
    property string openButtonIcon: pullFromLeft ? "<" : ">"
    property string closeButtonIcon: pullFromLeft ? ">" : "<"

    signal isClosedToggled(bool isClosed)

    function toggleDrawer() {
        isClosed = !isClosed
        isClosedToggled(isClosed)
    }

    color: Style.colorBackgroundAlt
    border.color: isClosed ? "transparent" : Style.colorBorder

    Item {
        id: titleRow
        x: 0
        width: parent.width
        height: drawer.titleBarHeight

        Rectangle {
            id: toggle
            x: drawer.pullFromLeft ? 0 : parent.width - width
            width: drawer.titleBarHeight
            height: drawer.titleBarHeight
            color: "transparent"
            border.color: toggleArea.containsMouse ? Style.colorForegroundHover : Style.colorForeground

            KvText {
                objectName: "drawerToggleArrow"
                anchors.centerIn: parent
                text: drawer.isClosed ? drawer.openButtonIcon : drawer.closeButtonIcon
                font.pixelSize: drawer.titleBarHeight * 0.8
                color: parent.border.color
            }
            MouseArea {
                id: toggleArea
                anchors.fill: parent
                hoverEnabled: true
                onClicked: drawer.toggleDrawer()
            }
        }
        KvText {
            anchors.left: drawer.pullFromLeft ? toggle.right : parent.left
            anchors.right: drawer.pullFromLeft ? parent.right : toggle.left
            anchors.leftMargin: Style.dimensionSpacing
            anchors.verticalCenter: parent.verticalCenter
            visible: !drawer.isClosed
            text: drawer.title
            font.pixelSize: Style.fontSizeNotePx
            elide: Text.ElideRight
        }
    }

    Item {
        id: contentArea
        anchors.top: titleRow.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        visible: !drawer.isClosed
    }

    Rectangle {
        anchors.top: titleRow.bottom
        anchors.bottom: parent.bottom
        width: parent.width
        visible: drawer.isClosed
        color: barArea.containsMouse ? Style.colorForegroundHover : "transparent"

        MouseArea {
            id: barArea
            anchors.fill: parent
            hoverEnabled: true
            onClicked: drawer.toggleDrawer()
        }
    }
}
