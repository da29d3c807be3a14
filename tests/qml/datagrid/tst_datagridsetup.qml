import QtQuick
import QtTest
import Korvan 1.0
import "qrc:/qml/views"

// The setup dialog's actions as the client layout they leave behind; none of
// them reaches the function document.
Item {
    id: root
    width: 1000
    height: 700

    Component {
        id: setupComponent
        DataGridSetup {
            width: 900
            height: 600
        }
    }

    TestCase {
        id: test
        name: "DataGridSetup"
        when: windowShown

        property var setup: null

        function init() {
            failOnWarning(/.*/)
            testSetup.reset()
            setup = createTemporaryObject(setupComponent, root)
        }

        function cleanup() {
            compare(testSetup.functionDocument(), "")
        }

        function child(name) {
            return findChild(setup, name)
        }

        function groups() {
            return testSetup.clientDocument().gridGroups ?? []
        }

        function test_headings_and_columns() {
            verify(findChild(setup, "groupList").visible)
            verify(!child("groupColumn").visible)
            verify(!child("gridColumn").visible)
            setup.addGroup()
            verify(child("groupColumn").visible)
            verify(child("gridColumn").visible)
            compare(child("groupName").text, "New Group")
            compare(child("gridName").text, "New Grid")
            compare(child("rows").currentText, "2")
            compare(child("columns").currentText, "2")
            compare(child("rows").count, 9)
            compare(child("columns").count, 6)
        }

        function test_file_buttons_data() {
            return [
                { tag: "import group", name: "importGroup", text: "Import Group", filter: "Grid Group (*.gridgroup)",
                  path: "gridGroups", mode: "open" },
                { tag: "save group", name: "saveGroup", text: "Save Group", filter: "Grid Group (*.gridgroup)",
                  path: "gridGroups[0]", mode: "save" },
                { tag: "import grid", name: "importGrid", text: "Import Grid", filter: "Data Grid (*.datagrid)",
                  path: "gridGroups[0].gridViews", mode: "open" },
                { tag: "save grid", name: "saveGrid", text: "Save Grid", filter: "Data Grid (*.datagrid)",
                  path: "gridGroups[0].gridViews[0]", mode: "save" },
            ]
        }

        function test_file_buttons(data) {
            setup.addGroup()
            const button = child(data.name)
            compare(button.text, data.text)
            compare(button.nameFilters, [data.filter])
            compare(button.path, data.path)
            compare(button.configType, ConfigurationPresenter.Client)
            compare(button.command, data.mode === "open" ? ConfigurationCommand.FileLoad : ConfigurationCommand.FileSave)
            verify(String(button.currentFolder).startsWith("file://"))
        }

        function test_grid_and_group_names_edit_the_document() {
            setup.addGroup()
            const name = child("groupName")
            name.text = "Track day"
            name.editingFinished()
            compare(groups()[0].name, "Track day")
            const gridName = child("gridName")
            gridName.text = ""
            gridName.editingFinished()
            compare(groups()[0].gridViews[0].name, undefined)
            // Unnamed rows say so.
            compare(setup.gridList.labelFetcher({ name: "" }), "Unnamed Grid")
            compare(setup.groupList.labelFetcher({ name: "" }), "Unnamed Group")
            compare(setup.groupList.labelFetcher({ name: "Track day" }), "Track day")
        }

        // Existing cells keep their channels in reading order.
        function test_three_columns_keep_the_first_four_gauges() {
            setup.addGroup()
            for (let i = 0; i < 4; ++i)
                config.modify(null, ConfigurationCommand.Edit,
                              "gridGroups[0].gridViews[0].components[" + i + "].numericalConfig.channelId", 100 + i,
                              ConfigurationPresenter.Client)
            child("columns").activated(2)
            const grid = groups()[0].gridViews[0]
            compare([grid.rows, grid.columns], [2, 3])
            compare(grid.components.length, 6)
            compare(grid.components.map(c => c.numericalConfig ? c.numericalConfig.channelId : 0),
                    [100, 101, 102, 103, 0, 0])
            compare(child("columns").currentText, "3")

            child("rows").activated(0)
            const smaller = groups()[0].gridViews[0]
            compare([smaller.rows, smaller.columns], [1, 3])
            compare(smaller.components.map(c => c.numericalConfig.channelId), [100, 101, 102])
        }

        // A grid file that never set its column count keeps its cells.
        function test_rows_of_a_grid_without_columns() {
            setup.addGroup()
            config.modify(null, ConfigurationCommand.Edit, "gridGroups[0].gridViews[0].columns", 0,
                          ConfigurationPresenter.Client)
            compare(child("columns").currentIndex, -1)
            child("rows").activated(2)
            const grid = groups()[0].gridViews[0]
            compare(grid.rows, 3)
            compare(grid.components.length, 3)
        }

        function test_add_grid_selects_it() {
            setup.addGroup()
            setup.addGroup()
            compare(setup.groupList.selectedIndex, 1)
            setup.addGrid()
            compare(setup.gridList.selectedIndex, 1)
            compare(groups()[1].gridViews.length, 2)
            compare(groups()[0].gridViews.length, 1)
            compare(setup.gridPath, "gridGroups[1].gridViews[1]")
            // Selecting a group selects its first grid.
            setup.groupList.selectedIndex = 0
            compare(setup.gridList.selectedIndex, 0)
            compare(setup.gridPath, "gridGroups[0].gridViews[0]")
        }

        // After a delete nothing is selected, so no edit lands on the last
        // element through a -1 index.
        function test_delete_clears_the_selection() {
            setup.addGroup()
            setup.addGroup()
            setup.groupList.selectedIndex = 0
            config.modify(null, ConfigurationCommand.Edit, "gridGroups[0].name", "first", ConfigurationPresenter.Client)
            child("deleteGrid").confirmed()
            compare(groups()[0].gridViews, undefined)
            compare(setup.gridPath, "")
            verify(!child("gridColumn").visible)

            child("deleteGroup").confirmed()
            compare(groups().length, 1)
            compare(groups()[0].name, "New Group")
            compare(setup.groupPath, "")
            verify(!child("groupColumn").visible)
            setup.addGrid()
            compare(groups()[0].gridViews.length, 1)
        }

        function test_moving_a_group_selects_it() {
            setup.addGroup()
            setup.addGroup()
            config.modify(null, ConfigurationCommand.Edit, "gridGroups[0].name", "first", ConfigurationPresenter.Client)
            setup.groupList.itemMoved(0, 1)
            compare(groups().map(g => g.name), ["New Group", "first"])
            compare(setup.groupList.selectedIndex, 1)
            compare(setup.groupPath, "gridGroups[1]")
        }
    }
}
