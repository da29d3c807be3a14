pragma ComponentBehavior: Bound
import QtQuick
import Korvan 1.0
import Korvan.UIComponents 1.0

// A reorderable list of configuration elements: drag a row to move it, right
// click for cut, copy, paste and delete.
ListView {
    id: list

    property var listModel: null
    property string key: ""
    property bool dragAcrossSections: false
    property string listModelRole: "modelData"
    property int configType: ConfigurationPresenter.Function
    property int uiLayer: 0
    property color tabIdleColor: Style.colorControl
    property color tabSelectedColor: Style.colorBorder
    property color insertHintColor: Style.colorForeground
    property int insertHintHeight: 1
    property int listViewSpacing: 3
    property alias selectedIndex: list.currentIndex
    readonly property string selectedPath: currentItem ? currentItem.rowPath : ""

    function labelFetcher(row) {
        return row[listModelRole]
    }

    function sublabelFetcher(row) {
        return ""
    }

    function itemMoved(oldIndex, newIndex) {
        config.modify(null, ConfigurationCommand.Move, listModel.path + "[" + oldIndex + "]", newIndex, configType)
        selectedIndex = newIndex
    }

    // Where a row dragged from oldIndex lands when dropped on the upper or lower
    // half of the row at targetIndex; -1 when the order would not change.
    function dropIndex(oldIndex, targetIndex, upperHalf, rowCount) {
        if (oldIndex === targetIndex || oldIndex < 0 || targetIndex < 0)
            return -1
        let index = upperHalf ? targetIndex : targetIndex + 1
        if (oldIndex < targetIndex)
            --index
        index = Math.min(index, rowCount - 1)
        return index < 0 || index === oldIndex ? -1 : index
    }

    function _command(cmd, path) {
        config.modify(null, cmd, path, undefined, configType)
    }

    function _rowPath(index) {
        return listModel.path + "[" + index + "]"
    }

    model: listModel
    spacing: listViewSpacing
    clip: true
    implicitHeight: count === 0 ? 100 : contentHeight

    delegate: Item {
        id: row

        required property int index
        required property var model
        readonly property string rowPath: model.path ?? list._rowPath(index)
        readonly property string dragKey: list.key + (list.dragAcrossSections ? "" : row.ListView.section ?? "")
        readonly property ListView dragList: list
        property bool _dropOnUpperHalf: true

        width: ListView.view.width
        height: Math.max(Style.dimensionControlImplicitHeight, labels.implicitHeight + 6)
        z: mouse.drag.active ? 10 : 0

        Rectangle {
            id: tile

            width: row.width
            height: row.height
            opacity: mouse.drag.active ? 0.8 : 1
            color: row.ListView.isCurrentItem ? list.tabSelectedColor : list.tabIdleColor
            border.width: row.activeFocus ? 1 : 0
            border.color: Style.colorPrimary

            Drag.active: mouse.drag.active
            Drag.keys: [row.dragKey]
            Drag.source: row
            Drag.hotSpot.x: width / 2
            Drag.hotSpot.y: height / 2

            Rectangle {
                width: 10
                height: parent.height
                visible: row.ListView.isCurrentItem
                color: Style.colorForegroundActive
            }

            Column {
                id: labels
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.leftMargin: 10 + Style.dimensionPadding * 2
                anchors.verticalCenter: parent.verticalCenter

                KvText {
                    width: parent.width
                    text: String(list.labelFetcher(row.model) ?? "")
                    elide: Text.ElideRight
                }
                KvText {
                    readonly property string sublabel: String(list.sublabelFetcher(row.model) ?? "")
                    width: parent.width
                    visible: sublabel.length > 0
                    text: sublabel
                    font.italic: true
                    font.pixelSize: Style.fontSizeNotePx
                    elide: Text.ElideRight
                }
            }
        }

        MouseArea {
            id: mouse
            anchors.fill: tile
            acceptedButtons: Qt.LeftButton | Qt.RightButton
            drag.target: tile
            drag.minimumX: -30
            drag.maximumX: 30
            onPressed: mouseEvent => {
                list.currentIndex = row.index
                row.forceActiveFocus()
                if (mouseEvent.button === Qt.RightButton) {
                    rowMenu.rowIndex = row.index
                    rowMenu.popup()
                }
            }
            onReleased: {
                if (drag.active)
                    tile.Drag.drop()
                tile.x = 0
                tile.y = 0
            }
        }

        DropArea {
            id: dropArea
            anchors.fill: parent
            keys: [row.dragKey]
            onPositionChanged: dragEvent => row._dropOnUpperHalf = dragEvent.y < height / 2
            onDropped: dropEvent => {
                const source = dropEvent.source
                if (!source || source.dragList !== list)
                    return
                const index = list.dropIndex(source.index, row.index, dropEvent.y < height / 2, list.count)
                if (index >= 0)
                    list.itemMoved(source.index, index)
            }
        }

        Rectangle {
            width: parent.width
            height: list.insertHintHeight
            y: row._dropOnUpperHalf ? 0 : parent.height - height
            visible: dropArea.containsDrag
            color: list.insertHintColor
        }
    }

    Rectangle {
        width: list.width
        height: 100
        visible: list.count === 0
        color: list.tabIdleColor

        KvText {
            anchors.centerIn: parent
            text: qsTr("Paste Here")
        }
        MouseArea {
            anchors.fill: parent
            acceptedButtons: Qt.RightButton
            onPressed: pasteMenu.popup()
        }
    }

    KvMenu {
        id: rowMenu

        property int rowIndex: -1

        KvMenuItem {
            text: qsTr("Cut")
            onTriggered: {
                list._command(ConfigurationCommand.Copy, list._rowPath(rowMenu.rowIndex))
                list._command(ConfigurationCommand.Remove, list._rowPath(rowMenu.rowIndex))
            }
        }
        KvMenuItem {
            text: qsTr("Copy")
            onTriggered: list._command(ConfigurationCommand.Copy, list._rowPath(rowMenu.rowIndex))
        }
        KvMenuItem {
            text: qsTr("Paste")
            onTriggered: list._command(ConfigurationCommand.Paste, list._rowPath(rowMenu.rowIndex))
        }
        KvMenuSeparator {}
        KvMenuItem {
            text: qsTr("Delete")
            onTriggered: list._command(ConfigurationCommand.Remove, list._rowPath(rowMenu.rowIndex))
        }
    }

    KvMenu {
        id: pasteMenu

        KvMenuItem {
            text: qsTr("Paste")
            onTriggered: list._command(ConfigurationCommand.Paste, list.listModel.path)
        }
    }
}
