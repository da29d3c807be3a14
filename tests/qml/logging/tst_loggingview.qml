import QtQuick
import QtTest
import Korvan 1.0
import Korvan.UIComponents 1.0
import "qrc:/qml/views"

// The logging page on the real presenter: group and page tabs kept per
// window, the plots of the selected page and their heights, and the setup
// dialog's actions as the client layout they leave.
Item {
    id: root
    width: 1200
    height: 900

    Component {
        id: viewComponent
        DataLoggingView {
            width: root.width
            height: root.height
        }
    }

    Component {
        id: setupComponent
        LiveDataSetup {
            width: 1100
            height: 700
        }
    }

    TestCase {
        id: test
        name: "DataLoggingView"
        when: windowShown

        function init() {
            failOnWarning(/.*/)
            testSetup.reset()
        }

        function modify(cmd, path, value) {
            config.modify(null, cmd, path, value, ConfigurationPresenter.Client)
        }

        function groups() {
            return testSetup.clientDocument().loggingGroups ?? []
        }

        function clickTab(bar, index, width) {
            tryVerify(() => bar.itemAt(index) !== null && bar.itemAt(index).x >= index * width)
            mouseClick(bar.itemAt(index))
        }

        // Groups g0, g1, ... each with pages gN.0, ... of the given plot counts.
        function makeGroups(groups) {
            for (let g = 0; g < groups.length; ++g) {
                modify(ConfigurationCommand.Append, "loggingGroups")
                modify(ConfigurationCommand.Edit, "loggingGroups[-1].name", "g" + g)
                for (let p = 0; p < groups[g].length; ++p) {
                    const page = "loggingGroups[-1].pages[" + p + "]"
                    modify(ConfigurationCommand.Append, "loggingGroups[-1].pages")
                    modify(ConfigurationCommand.Edit, page + ".name", "g" + g + "." + p)
                    modify(ConfigurationCommand.Resize, page + ".components", groups[g][p])
                    for (let c = 0; c < groups[g][p]; ++c)
                        modify(ConfigurationCommand.Edit, page + ".components[" + c + "].type", Enums.DynoComponentType.TimePlot)
                }
            }
        }

        // Returns once the calls deferred with Qt.callLater so far have run:
        // they run in the order they were deferred.
        function passDeferredCalls() {
            let passed = false
            Qt.callLater(() => passed = true)
            tryVerify(() => passed)
        }

        function panes(view) {
            return view.groupView ? view.groupView.panes : null
        }

        function test_a_new_group_shows_three_empty_plots_of_equal_height() {
            const view = createTemporaryObject(viewComponent, root)
            compare(view.groupTabs.count, 0)
            mouseClick(findChild(view, "editLoggingSetup"))
            tryVerify(() => view.setup.opened && view.setup.contentItem.item !== null)
            const setup = view.setup.contentItem.item
            mouseClick(findChild(setup, "addGroup"))
            const component = { type: "TimePlot", splitRatio: 0.333 }
            compare(groups(), [{ name: "New Group", pages: [{ name: "New Page", components: [component, component, component] }] }])
            compare(setup.groupList.selectedIndex, 0)
            compare(setup.pageList.selectedIndex, 0)
            view.setup.close()

            tryVerify(() => view.groupTabs.count === 1 && view.groupView !== null)
            compare(view.groupTabs.itemAt(0).text, "New Group")
            compare(view.groupTabs.itemAt(0).width, 170)
            const group = view.groupView
            tryCompare(group.pageTabs, "count", 1)
            compare(group.pageTabs.itemAt(0).text, "New Page")
            compare(group.pageTabs.itemAt(0).width, 160)
            tryCompare(group.panes, "count", 3)
            tryVerify(() => group.panes.itemAt(2).component.item !== null)
            const heights = [0, 1, 2].map(i => group.panes.itemAt(i).height)
            verify(Math.abs(heights[0] - heights[1]) <= 2 && Math.abs(heights[1] - heights[2]) <= 6, heights)
            for (let i = 0; i < 3; ++i) {
                const plot = group.panes.itemAt(i).component.item.plot
                compare(plot.slotIds(), [0, 0, 0, 0, 0, 0, 0, 0])
                verify(plot.quickAddMode)
            }
            compare(group.panes.itemAt(0).component.anchors.topMargin, 0)
            compare(group.panes.itemAt(1).component.anchors.topMargin, 5)
        }

        function test_group_and_page_limits() {
            makeGroups([[1], [1], [1], [1], [1], [1]])
            const setup = createTemporaryObject(setupComponent, root)
            verify(findChild(setup, "addGroup").enabled)
            setup.addGroup()
            compare(groups().length, 7)
            verify(!findChild(setup, "addGroup").enabled)
            verify(!findChild(setup, "importGroup").enabled)
            setup.addGroup()
            compare(groups().length, 7)

            setup.groupList.selectedIndex = 0
            for (let i = 0; i < 7; ++i) {
                verify(findChild(setup, "addPage").enabled)
                setup.addPage()
            }
            compare(groups()[0].pages.length, 8)
            compare(setup.pageList.selectedIndex, 7)
            compare(groups()[0].pages[7].name, "New Page")
            verify(!findChild(setup, "addPage").enabled)
            verify(!findChild(setup, "importPage").enabled)
        }

        function test_plot_count_keeps_the_first_plots() {
            makeGroups([[2]])
            modify(ConfigurationCommand.Edit, "loggingGroups[0].pages[0].components[0].timePlot.channelId1", 16777221)
            modify(ConfigurationCommand.Edit, "loggingGroups[0].pages[0].components[1].timePlot.channelId2", 16777219)
            const setup = createTemporaryObject(setupComponent, root)
            setup.groupList.selectedIndex = 0
            setup.pageList.selectedIndex = 0
            const count = findChild(setup, "plotCount")
            compare(count.currentIndex, 2)
            count.activated(4)
            let components = groups()[0].pages[0].components
            compare(components.length, 4)
            compare(components[0].timePlot.channelId1, 16777221)
            compare(components[1].timePlot.channelId2, 16777219)
            for (const component of components)
                compare(component.type, "TimePlot")
            compare(count.currentIndex, 4)
            count.activated(0)
            compare(groups()[0].pages[0].components ?? [], [])
            compare(count.currentIndex, 0)
        }

        function test_split_heights_survive_a_restart() {
            makeGroups([[2]])
            for (let c = 0; c < 2; ++c)
                modify(ConfigurationCommand.Edit, "loggingGroups[0].pages[0].components[" + c + "].splitRatio", 0.5)
            let view = createTemporaryObject(viewComponent, root)
            tryVerify(() => panes(view) !== null && panes(view).count === 2)
            const split = view.groupView.split
            const first = panes(view).itemAt(0)
            tryVerify(() => Math.abs(first.height - split.height / 2) <= 3)
            // Drag the handle between the two plots 120 pixels down.
            const handleY = first.mapToItem(split, 0, first.height).y + 2
            mousePress(split, split.width / 2, handleY)
            mouseMove(split, split.width / 2, handleY + 60)
            mouseMove(split, split.width / 2, handleY + 120)
            mouseRelease(split, split.width / 2, handleY + 120)
            tryVerify(() => !split.resizing)
            const heights = [first.height, panes(view).itemAt(1).height]
            verify(heights[0] > split.height / 2 + 100, heights)
            const ratios = groups()[0].pages[0].components.map(c => c.splitRatio)
            fuzzyCompare(ratios[0], heights[0] / split.height, 0.001)
            fuzzyCompare(ratios[1], heights[1] / split.height, 0.001)

            view.destroy()
            testSetup.renewSettings()
            view = createTemporaryObject(viewComponent, root)
            tryVerify(() => panes(view) !== null && panes(view).count === 2)
            tryVerify(() => Math.abs(panes(view).itemAt(0).height - heights[0]) <= 2)
        }

        function test_tabs_keep_the_selection_per_view() {
            makeGroups([[1], [1, 2, 1]])
            const left = createTemporaryObject(viewComponent, root, { width: 600 })
            const right = createTemporaryObject(viewComponent, root, { x: 600, width: 600, settingsExtraKey: "plot+plot" })
            tryCompare(left.groupTabs, "count", 2)
            clickTab(left.groupTabs, 1, 170)
            compare(settingsPresenter.custom["dataLoggingTabIndex0"], 1)
            tryVerify(() => left.groupView !== null && left.groupView.groupIndex === 1)
            clickTab(left.groupView.pageTabs, 1, 160)
            compare(settingsPresenter.custom["dataLoggingPageIndex1-0"], 1)
            tryCompare(left.groupView.panes, "count", 2)
            // The other view of the layout kept its own.
            compare(right.groupIndex, 0)
            compare(settingsPresenter.custom["dataLoggingTabIndex0plot+plot"], undefined)

            testSetup.renewSettings()
            const again = createTemporaryObject(viewComponent, root)
            compare(again.groupIndex, 1)
            tryVerify(() => again.groupView !== null)
            compare(again.groupView.pageIndex, 1)
            tryCompare(again.groupView.pageTabs, "currentIndex", 1)
        }

        function test_stored_indexes_that_name_nothing_leave_the_page_empty_data() {
            return [
                { tag: "group past the end", key: "dataLoggingTabIndex0", value: 5 },
                { tag: "negative group", key: "dataLoggingTabIndex0", value: -1 },
                { tag: "page past the end", key: "dataLoggingPageIndex0-0", value: 3 },
            ]
        }

        function test_stored_indexes_that_name_nothing_leave_the_page_empty(data) {
            makeGroups([[1]])
            settingsPresenter.write(data.key, data.value)
            const view = createTemporaryObject(viewComponent, root)
            const pageCase = data.key.indexOf("Page") >= 0
            tryVerify(() => view.groupTabs.count === 1 && (!pageCase || view.groupView !== null))
            // The tab bars settle their selection in calls deferred as they
            // fill: past those, nothing may show.
            passDeferredCalls()
            if (pageCase)
                verify(!view.groupView.pageTabs.itemAt(0).checked)
            const panesShown = view.groupView ? view.groupView.panes.count : 0
            compare(panesShown, 0)
            for (let i = 0; i < view.groupTabs.count; ++i)
                verify(!view.groupTabs.itemAt(i).checked || pageCase)
        }

        function test_names_and_deletes_edit_the_document() {
            makeGroups([[1, 1]])
            const setup = createTemporaryObject(setupComponent, root)
            setup.groupList.selectedIndex = 0
            verify(findChild(setup, "groupColumn").enabled)
            setup.pageList.selectedIndex = 1
            verify(findChild(setup, "pageColumn").enabled)
            const pageName = findChild(setup, "pageName")
            compare(pageName.text, "g0.1")
            pageName.text = "Brakes"
            pageName.editingFinished()
            compare(groups()[0].pages[1].name, "Brakes")
            findChild(setup, "deletePage").confirmed()
            compare(groups()[0].pages.length, 1)
            compare(setup.pageList.selectedIndex, -1)
            findChild(setup, "deleteGroup").confirmed()
            compare(groups(), [])
            verify(!findChild(setup, "groupColumn").enabled)
        }
    }
}
