import QtQuick
import QtQuick.Layouts
import Korvan 1.0
import Korvan.UIComponents 1.0
import Korvan.Misc 1.0

// Adds, renames, orders, imports, exports and deletes logging groups and
// pages, and sets a page's plot count. Every action edits the client layout.
Item {
    id: setup

    readonly property int maximumGroups: 7
    readonly property int maximumPages: 8
    readonly property string groupPath: groupList.selectedIndex >= 0 && groupList.selectedIndex < groupList.count
                                        ? "loggingGroups[" + groupList.selectedIndex + "]" : ""
    readonly property string pagePath: groupPath.length > 0 && pageList.selectedIndex >= 0
                                       && pageList.selectedIndex < pageList.count
                                       ? groupPath + ".pages[" + pageList.selectedIndex + "]" : ""
    readonly property alias groupList: groupList
    readonly property alias pageList: pageList

    readonly property var _config: typeof config !== "undefined" ? config : null
    readonly property var _root: _config ? _config.clientRoot : null

    function _modify(cmd, path, value) {
        _config.modify(null, cmd, path, value, ConfigurationPresenter.Client)
    }

    function _size(path) {
        return _config ? _config.size(path, ConfigurationPresenter.Client) : 0
    }

    // A new page of three time plots of equal height.
    function _fillNewPage(pagePath) {
        _modify(ConfigurationCommand.Edit, pagePath + ".name", qsTr("New Page"))
        _modify(ConfigurationCommand.Resize, pagePath + ".components", 3)
        for (let i = 0; i < 3; ++i) {
            const component = pagePath + ".components[" + i + "]"
            _modify(ConfigurationCommand.Edit, component + ".type", Enums.DynoComponentType.TimePlot)
            _modify(ConfigurationCommand.Edit, component + ".splitRatio", 0.333)
        }
    }

    function addGroup() {
        if (_size("loggingGroups") >= maximumGroups)
            return
        _modify(ConfigurationCommand.Append, "loggingGroups")
        _modify(ConfigurationCommand.Edit, "loggingGroups[-1].name", qsTr("New Group"))
        _modify(ConfigurationCommand.Resize, "loggingGroups[-1].pages", 1)
        _fillNewPage("loggingGroups[-1].pages[0]")
        groupList.selectedIndex = _size("loggingGroups") - 1
    }

    function addPage() {
        const pages = groupPath + ".pages"
        if (groupPath.length === 0 || _size(pages) >= maximumPages)
            return
        _modify(ConfigurationCommand.Append, pages)
        _fillNewPage(pages + "[-1]")
        pageList.selectedIndex = _size(pages) - 1
    }

    function setPlotCount(count) {
        if (pagePath.length === 0)
            return
        _modify(ConfigurationCommand.Resize, pagePath + ".components", count)
        for (let i = 0; i < count; ++i)
            _modify(ConfigurationCommand.Edit, pagePath + ".components[" + i + "].type", Enums.DynoComponentType.TimePlot)
    }

    function _rename(path, model, text) {
        if (model.valid && model.data.name !== text)
            _modify(ConfigurationCommand.Edit, path + ".name", text)
    }

    implicitWidth: 1200
    implicitHeight: 700

    ConfigModel {
        id: groupModel
        root: setup._root
        path: setup.groupPath
    }

    ConfigModel {
        id: pageModel
        root: setup._root
        path: setup.pagePath
    }

    ConfigListModel {
        id: groupRows
        root: setup._root
        path: "loggingGroups"
    }

    ConfigListModel {
        id: pageRows
        root: setup._root
        path: setup.groupPath.length > 0 ? setup.groupPath + ".pages" : ""
    }

    ConfigListModel {
        id: componentRows
        root: setup._root
        path: setup.pagePath.length > 0 ? setup.pagePath + ".components" : ""
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: Style.dimensionSpacing

        KvText {
            text: qsTr("Live Data Setup")
            font.bold: true
        }

        GridLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            columns: 4
            columnSpacing: Style.dimensionSpacing * 2

            ColumnLayout {
                Layout.fillWidth: true
                Layout.fillHeight: true
                Layout.preferredWidth: 1
                Layout.maximumWidth: 300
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
                    key: "LoggingGroup"
                    configType: ConfigurationPresenter.Client
                    listModel: groupRows
                    function labelFetcher(row) {
                        return (row.name ?? "").length > 0 ? row.name : qsTr("Unnamed Group")
                    }
                    onSelectedIndexChanged: pageList.selectedIndex = 0
                }
                KvButton {
                    objectName: "addGroup"
                    Layout.fillWidth: true
                    text: qsTr("Add Group")
                    enabled: groupRows.length < setup.maximumGroups
                    onClicked: setup.addGroup()
                }
                LoadConfigButton {
                    objectName: "importGroup"
                    Layout.fillWidth: true
                    text: qsTr("Import Group")
                    enabled: groupRows.length < setup.maximumGroups
                    nameFilters: [qsTr("Logging Group (*.logginggroup)")]
                    path: "loggingGroups"
                    configType: ConfigurationPresenter.Client
                }
            }

            ColumnLayout {
                objectName: "groupColumn"
                Layout.fillWidth: true
                Layout.fillHeight: true
                Layout.preferredWidth: 1
                spacing: Style.dimensionSpacing
                opacity: setup.groupPath.length > 0 ? 1 : 0
                enabled: setup.groupPath.length > 0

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
                    nameFilters: [qsTr("Logging Group (*.logginggroup)")]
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
                    text: qsTr("Pages")
                    font.bold: true
                }
                DragDropItemList {
                    id: pageList
                    objectName: "pageList"
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    key: "LoggingPage"
                    configType: ConfigurationPresenter.Client
                    listModel: pageRows
                    function labelFetcher(row) {
                        return (row.name ?? "").length > 0 ? row.name : qsTr("Unnamed Page")
                    }
                }
                KvButton {
                    objectName: "addPage"
                    Layout.fillWidth: true
                    text: qsTr("Add Page")
                    enabled: pageRows.length < setup.maximumPages
                    onClicked: setup.addPage()
                }
                LoadConfigButton {
                    objectName: "importPage"
                    Layout.fillWidth: true
                    text: qsTr("Import Page")
                    enabled: pageRows.length < setup.maximumPages
                    nameFilters: [qsTr("Logging Page (*.loggingpage)")]
                    path: setup.groupPath + ".pages"
                    configType: ConfigurationPresenter.Client
                }
            }

            ColumnLayout {
                objectName: "pageColumn"
                Layout.fillWidth: true
                Layout.fillHeight: true
                Layout.preferredWidth: 1
                spacing: Style.dimensionSpacing
                opacity: setup.pagePath.length > 0 ? 1 : 0
                enabled: setup.pagePath.length > 0

                KvText {
                    text: qsTr("Page Name")
                    font.bold: true
                }
                KvTextInput {
                    objectName: "pageName"
                    Layout.fillWidth: true
                    text: pageModel.valid ? pageModel.data.name ?? "" : ""
                    onEditingFinished: setup._rename(setup.pagePath, pageModel, text)
                }
                KvComboBox {
                    objectName: "plotCount"
                    Layout.fillWidth: true
                    label: qsTr("Plot Count")
                    model: [0, 1, 2, 3, 4]
                    currentIndex: setup.pagePath.length > 0 ? Math.min(componentRows.length, 4) : -1
                    onActivated: index => setup.setPlotCount(index)
                }
                SaveConfigButton {
                    objectName: "savePage"
                    Layout.fillWidth: true
                    text: qsTr("Save Page")
                    nameFilters: [qsTr("Logging Page (*.loggingpage)")]
                    path: setup.pagePath
                    configType: ConfigurationPresenter.Client
                }
                KvConfirmButton {
                    objectName: "deletePage"
                    Layout.fillWidth: true
                    text: qsTr("Delete Page")
                    onConfirmed: {
                        const path = setup.pagePath
                        pageList.selectedIndex = -1
                        setup._modify(ConfigurationCommand.Remove, path)
                    }
                }
                Item {
                    Layout.fillHeight: true
                }
            }

            Item {
                Layout.fillWidth: true
                Layout.fillHeight: true
                Layout.preferredWidth: 1
            }
        }
    }
}
