import QtQuick
import QtTest
import Korvan 1.0
import "qrc:/qml/views"
import "qrc:/qml/components"

// The grid page on the real presenter: tabs, selection kept in the settings,
// the grid of the selected tabs and its gauges.
Item {
    id: root
    width: 1200
    height: 800

    Component {
        id: viewComponent
        DataGridView {
            width: root.width
            height: root.height
        }
    }

    // Stands in for the logging pages' time plot.
    Component {
        id: timePlotStandIn
        Item {
            property int channelId1: -5
            property int channelId2: -5
            property int channelId3: -5
            property int channelId4: -5
            property int channelId5: -5
            property int channelId6: -5
            property int channelId7: -5
            property int channelId8: -5
            property real yAxisMinimum: -5
            property real yAxisMaximum: -5
            property int autoScaleChannelIndex: -5
            property string path: ""
        }
    }

    TestCase {
        id: test
        name: "DataGridView"
        when: windowShown

        function init() {
            failOnWarning(/.*/)
            testSetup.reset()
        }

        function modify(cmd, path, value) {
            config.modify(null, cmd, path, value, ConfigurationPresenter.Client)
        }

        // Groups named g0, g1, ..., each with grids named gN.0, gN.1, ... of
        // the given sizes ([rows, columns]).
        function makeGroups(groups) {
            for (let g = 0; g < groups.length; ++g) {
                modify(ConfigurationCommand.Append, "gridGroups")
                modify(ConfigurationCommand.Edit, "gridGroups[-1].name", "g" + g)
                for (let v = 0; v < groups[g].length; ++v) {
                    const grid = "gridGroups[-1].gridViews[" + v + "]"
                    modify(ConfigurationCommand.Append, "gridGroups[-1].gridViews")
                    modify(ConfigurationCommand.Edit, grid + ".name", "g" + g + "." + v)
                    modify(ConfigurationCommand.Edit, grid + ".rows", groups[g][v][0])
                    modify(ConfigurationCommand.Edit, grid + ".columns", groups[g][v][1])
                    modify(ConfigurationCommand.Resize, grid + ".components", groups[g][v][0] * groups[g][v][1])
                }
            }
        }

        // Clicks a tab once the bar has laid it out.
        function clickTab(bar, index) {
            tryVerify(() => bar.itemAt(index) !== null && bar.itemAt(index).x >= index * 100)
            mouseClick(bar.itemAt(index))
        }

        function checkedTabs(bar) {
            let checked = []
            for (let i = 0; i < bar.count; ++i) {
                if (bar.itemAt(i).checked)
                    checked.push(i)
            }
            return checked
        }

        function stored(key) {
            return settingsPresenter.custom[key]
        }

        function openSetup(view) {
            mouseClick(findChild(view, "editGridSettings"))
            tryVerify(() => view.setup.opened && view.setup.contentItem.item !== null)
            return view.setup.contentItem.item
        }

        function gauges(view) {
            const cells = view.grid.cells
            let items = []
            for (let i = 0; i < cells.count; ++i)
                items.push(cells.itemAt(i).component.item)
            return items
        }

        function test_empty_document_shows_the_group_bar_and_the_edit_button() {
            const view = createTemporaryObject(viewComponent, root)
            compare(view.groupTabs.count, 0)
            verify(view.groupTabs.visible)
            verify(findChild(view, "editGridSettings").visible)
            verify(!view.gridTabs.visible)
            compare(view.grid, null)
        }

        function test_add_group_and_grid_from_the_setup() {
            const view = createTemporaryObject(viewComponent, root)
            const setup = openSetup(view)
            mouseClick(findChild(setup, "addGroup"))
            const newGrid = { name: "New Grid", rows: 2, columns: 2, components: [{}, {}, {}, {}] }
            compare(testSetup.clientDocument(), { gridGroups: [{ name: "New Group", gridViews: [newGrid] }] })
            compare(setup.groupList.selectedIndex, 0)
            compare(setup.gridList.selectedIndex, 0)

            mouseClick(findChild(setup, "addGrid"))
            compare(testSetup.clientDocument(), { gridGroups: [{ name: "New Group", gridViews: [newGrid, newGrid] }] })
            compare(setup.gridList.selectedIndex, 1)
            // Nothing reached the function document.
            compare(testSetup.functionDocument(), "")
            view.setup.close()

            // The page shows the group, its grids and four gauges of channel 0.
            compare(view.groupTabs.count, 1)
            compare(view.groupTabs.itemAt(0).text, "New Group")
            compare(view.groupTabs.itemAt(0).width, 100)
            tryVerify(() => view.gridTabs.visible && view.gridTabs.count === 2)
            compare(view.gridTabs.itemAt(0).text, "New Grid")
            tryVerify(() => view.grid !== null && view.grid.cells.count === 4)
            compare(view.grid.columns, 2)
            for (const gauge of gauges(view)) {
                compare(gauge.channelId, 0)
                compare(gauge.valueText.text, "-")
                verify(gauge.dynamicFontSize)
                compare(gauge.uiLayer, 2)
            }
        }

        // Stored or used, a negative index would name the last element.
        function test_stored_indexes_that_select_nothing_data() {
            return [
                { tag: "group -1", group: -1, grid: 0 },
                { tag: "group past the end", group: 2, grid: 0 },
                { tag: "group not whole", group: "0.5", grid: 0 },
                { tag: "grid -1", group: 1, grid: -1 },
                { tag: "grid past the end", group: 1, grid: 2 },
            ]
        }

        function test_stored_indexes_that_select_nothing(data) {
            makeGroups([[[1, 1]], [[1, 1], [1, 1]]])
            settingsPresenter.write("currentGridGroupIndex", data.group)
            settingsPresenter.write("currentGridViewIndex", data.grid)
            const view = createTemporaryObject(viewComponent, root)
            compare(view.grid, null)
            compare(view.gridPath, "")
            compare(view.groupTabs.count, 2)
            if (view.groupPath.length === 0) {
                tryVerify(() => checkedTabs(view.groupTabs).length === 0, 5000, "no group tab is selected")
                verify(!view.gridTabs.visible)
            } else {
                compare(view.groupPath, "gridGroups[1]")
                tryCompare(view.gridTabs, "count", 2)
                tryVerify(() => checkedTabs(view.gridTabs).length === 0, 5000, "no grid tab is selected")
            }
            verify(checkedTabs(view.groupTabs).length === 0 || view.groupPath.length > 0)
        }

        function test_selection_is_stored_and_survives_new_settings() {
            makeGroups([[[1, 1]], [[1, 1], [2, 1]]])
            let view = createTemporaryObject(viewComponent, root)
            compare(view.gridPath, "gridGroups[0].gridViews[0]")
            clickTab(view.groupTabs, 1)
            compare(view.gridPath, "gridGroups[1].gridViews[0]")
            compare(Number(stored("currentGridGroupIndex")), 1)
            tryCompare(view.gridTabs, "count", 2)
            clickTab(view.gridTabs, 1)
            compare(view.gridPath, "gridGroups[1].gridViews[1]")
            compare(Number(stored("currentGridViewIndex")), 1)
            tryVerify(() => view.grid !== null && view.grid.cells.count === 2)

            // Another group starts at its first grid.
            clickTab(view.groupTabs, 0)
            compare(view.gridPath, "gridGroups[0].gridViews[0]")
            compare(Number(stored("currentGridViewIndex")), 0)
            clickTab(view.groupTabs, 1)
            clickTab(view.gridTabs, 1)
            view.destroy()

            testSetup.renewSettings()
            view = createTemporaryObject(viewComponent, root)
            compare(view.groupIndex, 1)
            compare(view.gridIndex, 1)
            tryCompare(view.groupTabs, "currentIndex", 1)
            tryCompare(view.gridTabs, "currentIndex", 1)
            tryVerify(() => view.grid !== null && view.grid.cells.count === 2)
        }

        // While the tabs rebuild the bar passes through other indexes; only a
        // choice of the user is stored.
        function test_rebuilding_tabs_stores_nothing() {
            makeGroups([[[1, 1]], [[1, 1]]])
            const view = createTemporaryObject(viewComponent, root)
            clickTab(view.groupTabs, 1)
            modify(ConfigurationCommand.Remove, "gridGroups[0]")
            modify(ConfigurationCommand.Remove, "gridGroups[0]")
            compare(view.groupTabs.count, 0)
            compare(view.grid, null)
            compare(Number(stored("currentGridGroupIndex")), 1)
            makeGroups([[[1, 1]]])
            compare(view.grid, null)
            compare(Number(stored("currentGridGroupIndex")), 1)
            makeGroups([[[1, 2]]])
            tryVerify(() => view.grid !== null && view.grid.cells.count === 2)
            tryCompare(view.groupTabs, "currentIndex", 1)
            verify(view.groupTabs.itemAt(1).checked)
        }

        // A grid file or paste that never set its column count.
        function test_grid_without_columns_lays_out_one() {
            makeGroups([[[1, 1]]])
            modify(ConfigurationCommand.Edit, "gridGroups[0].gridViews[0].columns", 0)
            modify(ConfigurationCommand.Resize, "gridGroups[0].gridViews[0].components", 3)
            const view = createTemporaryObject(viewComponent, root)
            tryVerify(() => view.grid !== null && view.grid.cells.count === 3)
            compare(view.grid.columns, 1)
            const cell = view.grid.cells.itemAt(2)
            tryVerify(() => cell.width > 100 && cell.height > 50)
            verify(cell.y > view.grid.cells.itemAt(1).y)
        }

        function test_cells_fill_the_grid_row_by_row() {
            makeGroups([[[2, 3]]])
            const view = createTemporaryObject(viewComponent, root)
            tryVerify(() => view.grid !== null && view.grid.cells.count === 6)
            const cells = view.grid.cells
            tryVerify(() => cells.itemAt(5).width > 0)
            const width = cells.itemAt(0).width
            const height = cells.itemAt(0).height
            for (let i = 0; i < 6; ++i) {
                const cell = cells.itemAt(i)
                fuzzyCompare(cell.width, width, 1)
                fuzzyCompare(cell.height, height, 1)
                compare(Math.round(cell.x / (width + 3)), i % 3, "column of " + i)
                compare(Math.round(cell.y / (height + 3)), Math.floor(i / 3), "row of " + i)
                compare(cell.component.anchors.margins, 6)
            }
            verify(Math.abs(3 * width + 2 * 3 - view.grid.width) < 2)
        }

        function test_component_types_and_bindings() {
            makeGroups([[[1, 3]]])
            const component = "gridGroups[0].gridViews[0].components[1]"
            modify(ConfigurationCommand.Edit, component + ".numericalConfig.channelId", testSetup.channelIds().rpm)
            modify(ConfigurationCommand.Edit, "gridGroups[0].gridViews[0].components[2].type", 3)
            const view = createTemporaryObject(viewComponent, root)
            tryVerify(() => view.grid !== null && view.grid.cells.count === 3)
            const loader = view.grid.cells.itemAt(1).component
            tryVerify(() => loader.item !== null)
            compare(loader.item.channelId, testSetup.channelIds().rpm)
            compare(loader.item.path, component)
            compare(loader.item.headerText.text, "Engine Speed")
            // A sliding plot shows nothing.
            compare(view.grid.cells.itemAt(2).component.item, null)

            // A time plot shows the logging pages' plot, or the component given for it.
            modify(ConfigurationCommand.Edit, component + ".type", 7)
            verify(loader.item !== null && loader.item.plot !== undefined)
            compare(loader.item.path, component + ".timePlot")
            loader.timePlotComponent = timePlotStandIn
            verify(loader.item !== null)
            compare([loader.item.channelId1, loader.item.channelId8], [0, 0])
            compare(loader.item.autoScaleChannelIndex, 0)
            compare(loader.item.path, component + ".timePlot")
            modify(ConfigurationCommand.Edit, component + ".timePlot.channelId2", testSetup.channelIds().coolant)
            modify(ConfigurationCommand.Edit, component + ".timePlot.yAxisMaximum", 150)
            modify(ConfigurationCommand.Edit, component + ".timePlot.autoScaleChannelIndex", 3)
            compare(loader.item.channelId2, testSetup.channelIds().coolant)
            compare(loader.item.yAxisMaximum, 150)
            compare(loader.item.autoScaleChannelIndex, 3)
            // A component that is gone shows nothing.
            loader.path = "gridGroups[0].gridViews[0].components[7]"
            compare(loader.item, null)
        }

        function test_deleted_group_leaves_the_page_empty() {
            makeGroups([[[1, 1]], [[1, 1]]])
            const view = createTemporaryObject(viewComponent, root)
            clickTab(view.groupTabs, 1)
            tryVerify(() => view.grid !== null)
            modify(ConfigurationCommand.Remove, "gridGroups[1]")
            compare(view.gridPath, "")
            compare(view.grid, null)
            verify(!view.gridTabs.visible)
            clickTab(view.groupTabs, 0)
            tryVerify(() => view.grid !== null)
        }
    }
}
