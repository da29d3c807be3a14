import QtQuick
import QtTest
import Korvan 1.0
import Korvan.UIComponents 1.0
import "qrc:/qml/components"

// The time plot of the logging pages on the real presenter: the component
// bound to a page's plot in the document, its legend, its drop target and
// its two settings dialogs.
Item {
    id: root
    width: 1400
    height: 900

    readonly property var ids: testSetup.channelIds()
    readonly property string plotPath: "loggingGroups[0].pages[0].components[0]"

    Component {
        id: loaderComponent
        ComponentLoader {
            width: 800
            height: 300
            path: root.plotPath
        }
    }

    Component {
        id: plainPlotComponent
        KvDataLoggerTimePlot {
            width: 800
            height: 300
        }
    }

    // A row of the live panels as a drag source.
    Rectangle {
        id: liveRow
        property var draggedChannelID: 0
        x: 1300
        y: 850
        width: 20
        height: 20
        Drag.keys: ["KorvanID"]
        Drag.hotSpot.x: 10
        Drag.hotSpot.y: 10
    }

    // Every client document after each configuration change.
    property var documents: []
    Connections {
        target: config
        function onConfigChanged() {
            root.documents.push(testSetup.clientDocument())
        }
    }

    TestCase {
        id: test
        name: "TimePlot"
        when: windowShown

        function init() {
            failOnWarning(/.*/)
            testSetup.reset()
            modify(ConfigurationCommand.Append, "loggingGroups")
            modify(ConfigurationCommand.Resize, "loggingGroups[0].pages", 1)
            modify(ConfigurationCommand.Resize, "loggingGroups[0].pages[0].components", 1)
            modify(ConfigurationCommand.Edit, root.plotPath + ".type", Enums.DynoComponentType.TimePlot)
            root.documents = []
        }

        function modify(cmd, path, value) {
            config.modify(null, cmd, path, value, ConfigurationPresenter.Client)
        }

        function timePlot(document) {
            return document.loggingGroups[0].pages[0].components[0].timePlot ?? {}
        }

        function ids(plot) {
            return plot.slotIds()
        }

        function makePlot() {
            const loader = createTemporaryObject(loaderComponent, root)
            tryVerify(() => loader.item !== null)
            return loader.item.plot
        }

        function openSettings(plot) {
            mouseClick(findChild(plot, "editPlotSettings"))
            tryVerify(() => plot.settingsPopup.opened && plot.settingsPopup.contentItem.item !== null)
            return plot.settingsPopup.contentItem.item
        }

        function closeSettings(plot) {
            plot.settingsPopup.close()
            tryVerify(() => !plot.settingsPopup.visible)
        }

        function dropOn(plot, id) {
            liveRow.draggedChannelID = id
            liveRow.x = 1300
            liveRow.y = 850
            liveRow.Drag.active = true
            const at = plot.mapToItem(root, plot.width / 2, plot.height / 2)
            liveRow.x = at.x
            liveRow.y = at.y
            tryVerify(() => plot.dropArea.containsDrag)
            liveRow.Drag.drop()
            liveRow.Drag.active = false
        }

        function test_defaults() {
            const plot = createTemporaryObject(plainPlotComponent, root)
            compare(ids(plot), [0, 0, 0, 0, 0, 0, 0, 0])
            compare(plot.valueMin, 0)
            compare(plot.valueMax, 16000)
            verify(!plot.quickAddMode)
            verify(plot.hasSettings)
            compare(plot.gridlineColor, Style.colorLayer5)
            const colors = ["#00FFCC", "#FF3366", "#AA33FF", "#bfef45", "#FF9900", "#00FF00", "#FF3399", "#3399FF"]
            compare(plot.plottedColors.length, 8)
            for (let i = 0; i < 8; ++i)
                verify(Qt.colorEqual(plot.plottedColors[i], colors[i]), i)
            compare(findChild(plot, "editPlotSettings").toolTipText, "Edit Plot Settings")
        }

        function test_the_plot_follows_the_document() {
            const plot = makePlot()
            verify(plot.quickAddMode)
            compare(plot.presenter, dataLoggerPresenter)
            // A new component autoscales to its first channel (the field's default).
            compare(plot.autoscaleIndex, 0)
            modify(ConfigurationCommand.Edit, root.plotPath + ".timePlot.channelId3", root.ids.rpm)
            modify(ConfigurationCommand.Edit, root.plotPath + ".timePlot.yAxisMinimum", -5)
            modify(ConfigurationCommand.Edit, root.plotPath + ".timePlot.yAxisMaximum", 250.5)
            modify(ConfigurationCommand.Edit, root.plotPath + ".timePlot.autoScaleChannelIndex", -1)
            compare(ids(plot), [0, 0, root.ids.rpm, 0, 0, 0, 0, 0])
            compare(plot.valueMin, -5)
            compare(plot.valueMax, 250.5)
            compare(plot.autoscaleIndex, -1)
        }

        function test_settings_changed_writes_eleven_edits_in_order() {
            const plot = makePlot()
            // Other values in every field, so that each edit changes one.
            for (let i = 1; i <= 8; ++i)
                modify(ConfigurationCommand.Edit, root.plotPath + ".timePlot.channelId" + i, 300 + i)
            modify(ConfigurationCommand.Edit, root.plotPath + ".timePlot.yAxisMinimum", 1)
            modify(ConfigurationCommand.Edit, root.plotPath + ".timePlot.yAxisMaximum", 2)
            modify(ConfigurationCommand.Edit, root.plotPath + ".timePlot.autoScaleChannelIndex", 5)
            plot.plottedIds = [root.ids.rpm, 0, root.ids.coolant, 0, 0, 0, 0, root.ids.battery]
            plot.valueMin = -10
            plot.valueMax = 90
            plot.autoscaleIndex = 2
            root.documents = []
            plot.settingsChanged()
            compare(root.documents.length, 11)
            const fields = ["channelId1", "channelId2", "channelId3", "channelId4", "channelId5", "channelId6",
                            "channelId7", "channelId8", "yAxisMinimum", "yAxisMaximum", "autoScaleChannelIndex"]
            const values = [root.ids.rpm, 0, root.ids.coolant, 0, 0, 0, 0, root.ids.battery, -10, 90, 2]
            // After edit n the first n fields hold the plot's values, the rest not yet.
            for (let n = 0; n < 11; ++n) {
                const written = timePlot(root.documents[n])
                for (let f = 0; f < 11; ++f) {
                    const value = written[fields[f]] ?? 0
                    if (f <= n)
                        compare(value, values[f], "edit " + n + " field " + fields[f])
                    else
                        verify(value !== values[f], "edit " + n + " field " + fields[f])
                }
            }
        }

        function test_legend_rows_follow_the_presenter() {
            const plot = makePlot()
            modify(ConfigurationCommand.Edit, root.plotPath + ".timePlot.channelId2", root.ids.coolant)
            modify(ConfigurationCommand.Edit, root.plotPath + ".timePlot.channelId5", root.ids.rpm)
            tryVerify(() => plot.legend !== null && plot.legend.rows.count === 2)
            const coolantRow = plot.legend.rows.itemAt(0)
            const rpmRow = plot.legend.rows.itemAt(1)
            compare(coolantRow.channelId, root.ids.coolant)
            compare(coolantRow.nameText.text, channelManager.name(root.ids.coolant) + " (" + channelManager.units(root.ids.coolant) + ")")
            verify(rpmRow.nameText.text.startsWith(channelManager.name(root.ids.rpm)))
            compare(coolantRow.nameText.width, 320)
            compare(coolantRow.color, plot.plottedColors[1])
            compare(rpmRow.color, plot.plottedColors[4])

            const expected = id => channelManager.displayValue(id, dataLoggerPresenter.getCursorValue(0, id), false)
            testSetup.log({ [root.ids.coolant]: 81.25, [root.ids.rpm]: 3000 })
            tryCompare(coolantRow.valueText, "text", expected(root.ids.coolant))
            const first = coolantRow.valueText.text
            testSetup.log({ [root.ids.coolant]: 95.5, [root.ids.rpm]: 3500 })
            tryVerify(() => coolantRow.valueText.text !== first)
            compare(coolantRow.valueText.text, expected(root.ids.coolant))
            compare(rpmRow.valueText.text, expected(root.ids.rpm))
            verify(rpmRow.valueText.text.length > 0)

            // An emptied slot loses its row.
            modify(ConfigurationCommand.Edit, root.plotPath + ".timePlot.channelId2", 0)
            tryCompare(plot.legend.rows, "count", 1)
            compare(findChild(plot, "timePerDivision").text, dataLoggerPresenter.timePerDivisionMs + " ms/div")
        }

        function test_a_drop_fills_the_first_empty_slot_and_is_kept() {
            let plot = makePlot()
            modify(ConfigurationCommand.Edit, root.plotPath + ".timePlot.channelId1", root.ids.battery)
            dropOn(plot, root.ids.rpm)
            compare(ids(plot), [root.ids.battery, root.ids.rpm, 0, 0, 0, 0, 0, 0])
            compare(timePlot(testSetup.clientDocument()).channelId2, root.ids.rpm)

            // The page is rebuilt: the channel comes back from the document.
            plot = makePlot()
            compare(ids(plot), [root.ids.battery, root.ids.rpm, 0, 0, 0, 0, 0, 0])
            // And the plot still follows the document.
            config.undo(null)
            compare(ids(plot), [root.ids.battery, 0, 0, 0, 0, 0, 0, 0])
        }

        function test_a_drop_on_a_full_plot_changes_nothing() {
            const plot = makePlot()
            for (let i = 1; i <= 8; ++i)
                modify(ConfigurationCommand.Edit, root.plotPath + ".timePlot.channelId" + i, 100 + i)
            const before = testSetup.clientDocument()
            root.documents = []
            dropOn(plot, root.ids.rpm)
            compare(ids(plot), [101, 102, 103, 104, 105, 106, 107, 108])
            compare(root.documents.length, 0)
            compare(testSetup.clientDocument(), before)
        }

        function test_undo_after_a_dialog_reaches_the_plot() {
            const plot = makePlot()
            const setup = openSettings(plot)
            compare(plot.settingsPopup.width, 900)
            compare(plot.settingsPopup.height, 800)
            setup.add(root.ids.coolant)
            setup.add(root.ids.rpm)
            compare(ids(plot), [root.ids.coolant, root.ids.rpm, 0, 0, 0, 0, 0, 0])
            closeSettings(plot)
            compare(timePlot(testSetup.clientDocument()).channelId1, root.ids.coolant)
            compare(timePlot(testSetup.clientDocument()).channelId2, root.ids.rpm)

            // The dialog changed two fields: two undo steps.
            config.undo(null)
            config.undo(null)
            compare(timePlot(testSetup.clientDocument()).channelId1 ?? 0, 0)
            compare(ids(plot), [0, 0, 0, 0, 0, 0, 0, 0])
            config.redo(null)
            compare(ids(plot), [root.ids.coolant, 0, 0, 0, 0, 0, 0, 0])
            // An edit from elsewhere (another window, a loaded file) reaches it too.
            modify(ConfigurationCommand.Edit, root.plotPath + ".timePlot.yAxisMaximum", 42)
            compare(plot.valueMax, 42)
        }

        function test_quick_add_hides_selected_channels_with_an_empty_filter() {
            const plot = makePlot()
            modify(ConfigurationCommand.Edit, root.plotPath + ".timePlot.channelId1", root.ids.rpm)
            const setup = openSettings(plot)
            compare(setup.selectedIds, [root.ids.rpm])
            compare(setup.filterInput.text, "")
            const list = setup.availableList
            tryVerify(() => list.count > 0)
            let shown = []
            for (let row = 0; row < list.count; ++row) {
                const item = list.itemAtIndex(row)
                if (item && item.visible)
                    shown.push(item.channelId)
            }
            verify(shown.indexOf(root.ids.rpm) < 0, shown)
            verify(shown.indexOf(0) < 0, shown)
            verify(shown.indexOf(root.ids.coolant) >= 0, shown)
            // Return adds the current row, never the selected channel again.
            verify(list.idAt(list.currentIndex) !== root.ids.rpm)
            mouseClick(setup.filterInput)
            keyClick(Qt.Key_Return)
            compare(setup.selectedIds.length, 2)
            verify(setup.selectedIds[1] !== root.ids.rpm)
            closeSettings(plot)
        }

        function test_quick_add_filter_keys_and_the_limit() {
            const plot = makePlot()
            const setup = openSettings(plot)
            mouseClick(setup.filterInput)
            for (const c of "cool")
                keyClick(c)
            tryVerify(() => setup.availableList.count === 2)
            compare(setup.availableList.currentIndex, 0)
            keyClick(Qt.Key_Down)
            compare(setup.availableList.currentIndex, 1)
            const second = setup.availableList.idAt(1)
            keyClick(Qt.Key_Return)
            compare(setup.selectedIds, [second])
            compare(ids(plot), [second, 0, 0, 0, 0, 0, 0, 0])
            closeSettings(plot)

            // With eight selected, Return and the add buttons add nothing.
            for (let i = 1; i <= 8; ++i)
                modify(ConfigurationCommand.Edit, root.plotPath + ".timePlot.channelId" + i, 200 + i)
            const full = openSettings(plot)
            compare(full.selectedIds.length, 8)
            verify(!full.canAdd)
            mouseClick(full.filterInput)
            for (const c of "cool")
                keyClick(c)
            tryVerify(() => full.availableList.count === 2 && full.availableList.currentIndex === 0)
            keyClick(Qt.Key_Return)
            compare(full.selectedIds.length, 8)
            compare(ids(plot), [201, 202, 203, 204, 205, 206, 207, 208])
            verify(!findChild(full.availableList.itemAtIndex(0), "addChannel").enabled)
            closeSettings(plot)
        }

        function test_quick_add_remove_and_move() {
            const plot = makePlot()
            const chosen = [root.ids.rpm, root.ids.coolant, root.ids.battery]
            for (let i = 0; i < 3; ++i)
                modify(ConfigurationCommand.Edit, root.plotPath + ".timePlot.channelId" + (i + 1), chosen[i])
            modify(ConfigurationCommand.Edit, root.plotPath + ".timePlot.autoScaleChannelIndex", 1)
            const setup = openSettings(plot)
            compare(setup.options.autoscale.currentIndex, 2)
            const rows = setup.selectedList
            tryCompare(rows, "count", 3)
            // Removing the first moves the later ones up one slot. The pointer
            // arrives and clicks at once: the move buttons that the hover
            // shows are not in the remove button's way.
            const remove = findChild(rows.itemAtIndex(0), "removeChannel")
            mouseMove(remove)
            mouseClick(remove)
            compare(ids(plot), [root.ids.coolant, root.ids.battery, 0, 0, 0, 0, 0, 0])
            // The move buttons show on the hovered row, enabled where a move is possible.
            tryCompare(rows, "count", 2)
            const first = rows.itemAtIndex(0)
            mouseMove(first, 5, 5)
            tryVerify(() => findChild(first, "moveDown").visible)
            verify(!findChild(first, "moveUp").enabled)
            mouseClick(findChild(first, "moveDown"))
            compare(ids(plot), [root.ids.battery, root.ids.coolant, 0, 0, 0, 0, 0, 0])
            closeSettings(plot)
            compare(timePlot(testSetup.clientDocument()).channelId1, root.ids.battery)
            compare(timePlot(testSetup.clientDocument()).channelId3 ?? 0, 0)
        }

        function test_full_dialog_writes_slots_and_axis() {
            const plot = createTemporaryObject(plainPlotComponent, root)
            const spy = signalSpy.createObject(test, { target: plot, signalName: "settingsChanged" })
            const setup = openSettings(plot)
            compare(plot.settingsPopup.width, 1300)
            compare(plot.settingsPopup.height, 200)
            compare(setup.pickers.count, 8)
            compare(setup.pickers.itemAt(7).label, "Channel 8")
            setup.pickers.itemAt(2).selectedValue = root.ids.coolant
            setup.pickers.itemAt(2).valueChanged(root.ids.coolant)
            compare(ids(plot), [0, 0, root.ids.coolant, 0, 0, 0, 0, 0])
            setup.options.autoscale.activated(0)
            compare(plot.autoscaleIndex, -1)
            setup.options.autoscale.activated(8)
            compare(plot.autoscaleIndex, 7)
            closeSettings(plot)
            compare(spy.count, 1)
        }

        // A y-axis text that is no number in the range shows in the error
        // colour and is not written. Numbers are typed as the locale writes
        // them: "1,5" under German.
        function test_y_axis_inputs_data() {
            const point = Qt.locale().decimalPoint
            return [
                { tag: "minimum", input: "yAxisMin", from: -1, text: "-20" + point + "5", min: -20.5, max: 100, error: false },
                { tag: "maximum with decimals", input: "yAxisMax", from: -1, text: "1" + point + "5", min: -1, max: 1.5, error: false },
                { tag: "maximum", input: "yAxisMax", from: -1, text: "250", min: -1, max: 250, error: false },
                { tag: "minimum above the maximum", input: "yAxisMin", from: -1, text: "150", min: -1, max: 100, error: true },
                { tag: "maximum below the minimum", input: "yAxisMax", from: 50, text: "20", min: 50, max: 100, error: true },
                { tag: "not a number", input: "yAxisMin", from: -1, text: "1e", min: -1, max: 100, error: true },
            ]
        }

        function test_y_axis_inputs(data) {
            const plot = makePlot()
            modify(ConfigurationCommand.Edit, root.plotPath + ".timePlot.yAxisMaximum", 100)
            modify(ConfigurationCommand.Edit, root.plotPath + ".timePlot.yAxisMinimum", data.from)
            const setup = openSettings(plot)
            const input = findChild(setup, data.input)
            compare(input.text, data.input === "yAxisMin" ? String(data.from) : "100")
            mouseClick(input)
            keyClick(Qt.Key_A, Qt.ControlModifier)
            for (const c of data.text)
                keyClick(c)
            keyClick(Qt.Key_Tab)
            compare(input._error, data.error)
            if (data.error)
                compare(input._foreground, Style.colorError)
            closeSettings(plot)
            const written = timePlot(testSetup.clientDocument())
            compare(written.yAxisMinimum ?? 0, data.min)
            compare(written.yAxisMaximum ?? 0, data.max)
            compare(plot.valueMin, data.min)
            compare(plot.valueMax, data.max)
        }
    }

    Component {
        id: signalSpy
        SignalSpy {}
    }
}
