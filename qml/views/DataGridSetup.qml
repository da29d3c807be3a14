import QtQuick
import QtQuick.Layouts
import Korvan 1.0
import Korvan.UIComponents 1.0
import Korvan.Misc 1.0

// Adds, renames, orders, imports, exports and deletes grid groups and grids,
// and sets a grid's size. Every action is an edit of the client layout.
Item {
    id: setup

    readonly property string groupPath: groupList.selectedIndex >= 0 && groupList.selectedIndex < groupList.count
                                        ? "gridGroups[" + groupList.selectedIndex + "]" : ""
    readonly property string gridPath: groupPath.length > 0 && gridList.selectedIndex >= 0
                                       && gridList.selectedIndex < gridList.count
                                       ? groupPath + ".gridViews[" + gridList.selectedIndex + "]" : ""
    readonly property alias groupList: groupList
    readonly property alias gridList: gridList

    readonly property var _config: typeof config !== "undefined" ? config : null
    readonly property var _root: _config ? _config.clientRoot : null

    function _modify(cmd, path, value) {
        _config.modify(null, cmd, path, value, ConfigurationPresenter.Client)
    }

    // A new grid of 2 by 2 numerical gauges at the end of a group's grids.
    function _fillNewGrid(gridPath) {
        _modify(ConfigurationCommand.Edit, gridPath + ".name", qsTr("New Grid"))
        _modify(ConfigurationCommand.Edit, gridPath + ".rows", 2)
        _modify(ConfigurationCommand.Edit, gridPath + ".columns", 2)
        _modify(ConfigurationCommand.Resize, gridPath + ".components", 4)
    }

    function addGroup() {
        _modify(ConfigurationCommand.Append, "gridGroups")
        _modify(ConfigurationCommand.Edit, "gridGroups[-1].name", qsTr("New Group"))
        _modify(ConfigurationCommand.Resize, "gridGroups[-1].gridViews", 1)
        _fillNewGrid("gridGroups[-1].gridViews[0]")
        groupList.selectedIndex = _config.size("gridGroups", ConfigurationPresenter.Client) - 1
    }

    function addGrid() {
        if (groupPath.length === 0)
            return
        const grids = groupPath + ".gridViews"
        _modify(ConfigurationCommand.Append, grids)
        _fillNewGrid(grids + "[-1]")
        gridList.selectedIndex = _config.size(grids, ConfigurationPresenter.Client) - 1
    }

    // Rows or columns, then the component list to rows times columns. A count
    // that was never set counts as one, as the grid lays it out.
    function setGridSize(rows, columns) {
        if (gridPath.length === 0)
            return
        if (rows !== gridModel.data.rows)
            _modify(ConfigurationCommand.Edit, gridPath + ".rows", rows)
        if (columns !== gridModel.data.columns)
            _modify(ConfigurationCommand.Edit, gridPath + ".columns", columns)
        _modify(ConfigurationCommand.Resize, gridPath + ".components", Math.max(1, rows) * Math.max(1, columns))
    }

    function _rename(path, model, text) {
        if (model.valid && model.data.name !== text)
            _modify(ConfigurationCommand.Edit, path + ".name", text)
    }

    implicitWidth: 900
    implicitHeight: 600

    ConfigModel {
        id: groupModel
        root: setup._root
        path: setup.groupPath
    }

    ConfigModel {
        id: gridModel
        root: setup._root
        path: setup.gridPath
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: Style.dimensionSpacing

        KvText {
            text: qsTr("Data Grid Setup")
            font.bold: true
        }

        RowLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            spacing: Style.dimensionSpacing * 2

            ColumnLayout {
                Layout.preferredWidth: 300
                Layout.maximumWidth: 300
                Layout.fillHeight: true
                spacing: Style.dimensionSpacing

                KvText {
                    text: qsTr("Groups")
                    font.bold: true
                }
                DragDropItemList {
                    id: groupList
                    objectName: "groupList"
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    key: "GridGroup"
                    configType: ConfigurationPresenter.Client
                    listModel: ConfigListModel {
                        root: setup._root
                        path: "gridGroups"
                    }
                    function labelFetcher(row) {
                        return (row.name ?? "").length > 0 ? row.name : qsTr("Unnamed Group")
                    }
                    onSelectedIndexChanged: gridList.selectedIndex = 0
                }
                KvButton {
                    objectName: "addGroup"
                    Layout.fillWidth: true
                    text: qsTr("Add Group")
                    onClicked: setup.addGroup()
                }
                LoadConfigButton {
                    objectName: "importGroup"
                    Layout.fillWidth: true
                    text: qsTr("Import Group")
                    nameFilters: [qsTr("Grid Group (*.gridgroup)")]
                    path: "gridGroups"
                    configType: ConfigurationPresenter.Client
                }
            }

            ColumnLayout {
                objectName: "groupColumn"
                Layout.preferredWidth: 300
                Layout.maximumWidth: 300
                Layout.fillHeight: true
                spacing: Style.dimensionSpacing
                visible: setup.groupPath.length > 0

                KvText {
                    text: qsTr("Group Name")
                    font.bold: true
                }
                KvTextInput {
                    objectName: "groupName"
                    Layout.fillWidth: true
                    text: groupModel.valid ? groupModel.data.name ?? "" : ""
                    onEditingFinished: setup._rename(setup.groupPath, groupModel, text)
                }
                SaveConfigButton {
                    objectName: "saveGroup"
                    Layout.fillWidth: true
                    text: qsTr("Save Group")
                    nameFilters: [qsTr("Grid Group (*.gridgroup)")]
                    path: setup.groupPath
                    configType: ConfigurationPresenter.Client
                }
                KvConfirmButton {
                    objectName: "deleteGroup"
                    Layout.fillWidth: true
                    text: qsTr("Delete Group")
                    onConfirmed: {
                        const path = setup.groupPath
                        groupList.selectedIndex = -1
                        setup._modify(ConfigurationCommand.Remove, path)
                    }
                }
                KvText {
                    text: qsTr("Grids")
                    font.bold: true
                }
                DragDropItemList {
                    id: gridList
                    objectName: "gridList"
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    key: "GridView"
                    configType: ConfigurationPresenter.Client
                    listModel: ConfigListModel {
                        root: setup._root
                        path: setup.groupPath.length > 0 ? setup.groupPath + ".gridViews" : ""
                    }
                    function labelFetcher(row) {
                        return (row.name ?? "").length > 0 ? row.name : qsTr("Unnamed Grid")
                    }
                }
                KvButton {
                    objectName: "addGrid"
                    Layout.fillWidth: true
                    text: qsTr("Add Grid")
                    onClicked: setup.addGrid()
                }
                LoadConfigButton {
                    objectName: "importGrid"
                    Layout.fillWidth: true
                    text: qsTr("Import Grid")
                    nameFilters: [qsTr("Data Grid (*.datagrid)")]
                    path: setup.groupPath + ".gridViews"
                    configType: ConfigurationPresenter.Client
                }
            }

            ColumnLayout {
                objectName: "gridColumn"
                Layout.fillWidth: true
                Layout.fillHeight: true
                spacing: Style.dimensionSpacing
                visible: setup.gridPath.length > 0

                KvText {
                    text: qsTr("Grid Name")
                    font.bold: true
                }
                KvTextInput {
                    objectName: "gridName"
                    Layout.fillWidth: true
                    text: gridModel.valid ? gridModel.data.name ?? "" : ""
                    onEditingFinished: setup._rename(setup.gridPath, gridModel, text)
                }
                SaveConfigButton {
                    objectName: "saveGrid"
                    Layout.fillWidth: true
                    text: qsTr("Save Grid")
                    nameFilters: [qsTr("Data Grid (*.datagrid)")]
                    path: setup.gridPath
                    configType: ConfigurationPresenter.Client
                }
                KvConfirmButton {
                    objectName: "deleteGrid"
                    Layout.fillWidth: true
                    text: qsTr("Delete Grid")
                    onConfirmed: {
                        const path = setup.gridPath
                        gridList.selectedIndex = -1
                        setup._modify(ConfigurationCommand.Remove, path)
                    }
                }
                KvText {
                    text: qsTr("Grid Layout")
                    font.bold: true
                }
                RowLayout {
                    spacing: Style.dimensionSpacing

                    KvComboBox {
                        objectName: "rows"
                        label: qsTr("Rows")
                        model: [1, 2, 3, 4, 5, 6, 7, 8, 9]
                        currentIndex: gridModel.valid ? gridModel.data.rows - 1 : -1
                        onActivated: index => setup.setGridSize(index + 1, gridModel.data.columns)
                    }
                    KvComboBox {
                        objectName: "columns"
                        label: qsTr("Columns")
                        model: [1, 2, 3, 4, 5, 6]
                        currentIndex: gridModel.valid ? gridModel.data.columns - 1 : -1
                        onActivated: index => setup.setGridSize(gridModel.data.rows, index + 1)
                    }
                }
                Item {
                    Layout.fillHeight: true
                }
            }
        }
    }
}
