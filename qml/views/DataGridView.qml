import QtQuick
import Korvan 1.0
import Korvan.UIComponents 1.0
import "../components"
import "WindowSettings.js" as WindowSettings

// Live values in grids: a tab per grid group, under it a tab per grid of the
// selected group, then that grid. The selection is kept in the settings.
Rectangle {
    id: view

    // The selected tabs, starting at the stored ones; -1 or an index past
    // the end selects nothing.
    property int groupIndex: _stored("currentGridGroupIndex")
    property int gridIndex: _stored("currentGridViewIndex")
    readonly property string groupPath: groupIndex >= 0 && groupIndex < groupList.length
                                        ? "gridGroups[" + groupIndex + "]" : ""
    readonly property string gridPath: groupPath.length > 0 && gridIndex >= 0 && gridIndex < gridList.length
                                       ? groupPath + ".gridViews[" + gridIndex + "]" : ""
    readonly property alias groupTabs: groupTabs
    readonly property alias gridTabs: gridTabs
    readonly property alias grid: gridLoader.item
    readonly property alias setup: setupPopup

    readonly property var _settings: typeof settingsPresenter !== "undefined" ? settingsPresenter : null
    readonly property var _config: typeof config !== "undefined" ? config : null

    function selectGroup(index) {
        if (index < 0 || index === groupIndex)
            return
        groupIndex = index
        _store("currentGridGroupIndex", index)
        gridIndex = 0
        _store("currentGridViewIndex", 0)
    }

    function selectGrid(index) {
        if (index < 0 || index === gridIndex)
            return
        gridIndex = index
        _store("currentGridViewIndex", index)
    }

    function _stored(key) {
        const index = WindowSettings.customNumber(_settings, key, 0)
        return Number.isInteger(index) && index >= 0 ? index : -1
    }

    function _store(key, index) {
        if (_settings)
            _settings.write(key, index)
    }

    objectName: "DataGridView"
    color: Style.colorLayers[1]

    ConfigListModel {
        id: groupList
        root: view._config ? view._config.clientRoot : null
        path: "gridGroups"
    }

    ConfigListModel {
        id: gridList
        root: view._config ? view._config.clientRoot : null
        path: view.groupPath.length > 0 ? view.groupPath + ".gridViews" : ""
    }

    Item {
        id: topRow
        width: parent.width
        height: 40

        SelectionTabBar {
            id: groupTabs
            anchors.left: parent.left
            anchors.right: editButton.left
            anchors.verticalCenter: parent.verticalCenter
            model: groupList
            selectedIndex: view.groupIndex
            onTabClicked: index => view.selectGroup(index)
        }

        KvFontIconButton {
            id: editButton
            objectName: "editGridSettings"
            anchors.right: parent.right
            height: parent.height
            width: height
            codePoint: FontIcons.edit
            toolTipText: qsTr("Edit Grid Settings")
            backgroundColor: Style.colorLayer1
            onClicked: setupPopup.open()
        }
    }

    SelectionTabBar {
        id: gridTabs
        anchors.top: topRow.bottom
        width: parent.width
        visible: groupList.length > 0 && gridList.length > 0
        model: gridList
        selectedIndex: view.gridIndex
        onTabClicked: index => view.selectGrid(index)
    }

    Loader {
        id: gridLoader
        anchors.top: gridTabs.bottom
        anchors.bottom: parent.bottom
        width: parent.width
        active: gridTabs.visible && view.gridPath.length > 0
        sourceComponent: DataGrid {
            path: view.gridPath
        }
    }

    KvPopup {
        id: setupPopup
        width: 900
        height: 600
        deferredContentItem: Component {
            DataGridSetup {}
        }
    }

    // A tab per element of a list model, labelled with its name; a click
    // selects. The shown tab follows the selection, also when the tabs are
    // rebuilt and the bar would pick one of its own.
    component SelectionTabBar: KvTabBar {
        id: bar

        property alias model: tabRepeater.model
        property int selectedIndex: -1

        signal tabClicked(int index)

        function _follow() {
            if (currentIndex !== selectedIndex)
                setCurrentIndex(selectedIndex)
            // The bar leaves a tab checked when its index leaves the tabs.
            if (selectedIndex < 0 || selectedIndex >= count) {
                for (let i = 0; i < count; ++i)
                    itemAt(i).checked = false
            }
        }

        currentIndex: selectedIndex
        onCurrentIndexChanged: Qt.callLater(_follow)
        onCountChanged: Qt.callLater(_follow)

        Repeater {
            id: tabRepeater

            KvTabButton {
                required property int index
                required property var model

                width: 100
                text: model.name
                onClicked: bar.tabClicked(index)
            }
        }
    }
}
