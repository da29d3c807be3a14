import QtQuick
import QtQuick.Controls.Basic
import QtTest
import Korvan.UIComponents 1.0
import Korvan.Views 1.0
import "Find.js" as Find

// The live data drawer's panels: the delayed name filter, status colours,
// event ages, clearing, and drags that outlive their row.
Item {
    id: root
    width: 900
    height: 700

    ListModel { id: values }
    ListModel { id: events }

    LiveDataPanel {
        id: dataPanel
        width: 400
        height: 350
        model: values
        channelManager: standIns.channelManager
    }
    LiveEventPanel {
        id: eventPanel
        y: 350
        width: 400
        height: 350
        model: events
        ticking: false
    }
    DropArea {
        id: target
        x: 600
        width: 300
        height: 700
        keys: ["KorvanID"]
        property var dropped: []
        onDropped: drop => dropped.push(drop.source.draggedChannelID)
    }

    TestCase {
        name: "LiveDrawer"
        when: windowShown

        function init() {
            failOnWarning(/.*/)
            values.clear()
            const rows = [["Engine Speed", "3000", "rpm", 0, 1], ["Engine Temperature", "90.5", "°C", 1, 2],
                          ["Vehicle Speed", "88", "km/h", 2, 3], ["Speed Limit", "100", "km/h", 0, 4]]
            for (const row of rows)
                values.append({ name: row[0], value: row[1], units: row[2], status: row[3], channelID: row[4] })
            target.dropped = []
            tryCompare(dataPanel.list, "count", 4)
        }

        function cleanup() {
            findChild(dataPanel, "liveFilter").text = ""
            tryCompare(dataPanel.list, "count", values.count)
        }

        // The row's delegate once the list has laid out its latest changes.
        function rowAt(list, index) {
            list.forceLayout()
            return list.itemAtIndex(index)
        }

        function shownNames() {
            const names = []
            for (let i = 0; i < dataPanel.shownModel.rowCount(); ++i)
                names.push(dataPanel.shownModel.data(dataPanel.shownModel.index(i, 0), dataPanel.shownModel.roleNameToRole("name")))
            return names
        }

        function test_filter_applies_after_the_delay_and_clears() {
            const filter = findChild(dataPanel, "liveFilter")
            const clear = findChild(dataPanel, "liveFilterClear")
            verify(!clear.enabled)
            filter.text = "speed"
            compare(dataPanel.list.count, 4)
            tryCompare(dataPanel.list, "count", 3)
            compare(shownNames(), ["Speed Limit", "Engine Speed", "Vehicle Speed"])
            filter.text = "nothing"
            tryCompare(dataPanel.list, "count", 0)
            verify(clear.enabled)
            mouseClick(clear)
            compare(filter.text, "")
            tryCompare(dataPanel.list, "count", 4)
        }

        function test_status_colours_data() {
            return [
                { tag: "active", status: 0, colour: Style.colorOverlay1 },
                { tag: "stale", status: 1, colour: Style.colorChannelStale },
                { tag: "timed out", status: 2, colour: Style.colorChannelTimedOut },
            ]
        }

        function test_status_colours(data) {
            const row = () => rowAt(dataPanel.list, dataPanel.shownModel.sourceRowToFilteredRow(0))
            values.setProperty(0, "status", data.status)
            tryCompare(row().valueText, "color", data.colour)
            values.setProperty(0, "status", 0)
            tryCompare(row().valueText, "color", Style.colorOverlay1)
        }

        function test_scroll_bar_covers_no_units() {
            for (let i = 0; i < 40; ++i)
                values.append({ name: "Channel " + i, value: "1", units: "kPa", status: 0, channelID: 100 + i })
            tryCompare(dataPanel.list, "count", 44)
            const bar = dataPanel.list.ScrollBar.vertical
            tryVerify(() => bar.visible, 5000, "size " + bar.size)
            const units = rowAt(dataPanel.list, 0).unitsText
            verify(units.mapToItem(dataPanel.list, units.width, 0).x <= bar.x)
            for (let i = values.count - 1; i >= 4; --i)
                values.remove(i)
            tryCompare(dataPanel.list, "count", 4)
            tryVerify(() => !bar.visible)
            compare(rowAt(dataPanel.list, 0).width, dataPanel.list.width)
        }

        function test_event_ages_data() {
            return [
                { tag: "before the first tick", now: 0, age: 0, text: "just now" },
                { tag: "under a second", now: 1000999, age: 999, text: "just now" },
                { tag: "one second", now: 1001000, age: 1000, text: "1 seconds ago" },
                { tag: "59.6 seconds", now: 1059600, age: 59600, text: "60 seconds ago" },
                { tag: "a minute", now: 1060000, age: 60000, text: "1 minutes ago" },
                { tag: "just under an hour", now: 4599999, age: 3599999, text: "60 minutes ago" },
                { tag: "an hour", now: 4600000, age: 3600000, text: "over an hour ago" },
            ]
        }

        function test_event_ages(data) {
            events.clear()
            events.append({ name: "Lap", channelID: 536870913, timeStamp: 1000000 })
            eventPanel.now = data.now
            tryCompare(eventPanel.list, "count", 1)
            compare(rowAt(eventPanel.list, 0).ageText, data.text)
        }

        function test_clear_empties_the_events() {
            events.clear()
            events.append({ name: "Lap", channelID: 536870913, timeStamp: 1 })
            mouseClick(findChild(eventPanel, "clearEvents"))
            compare(events.count, 0)
            events.append({ name: "Pit", channelID: 536870914, timeStamp: 2 })
            tryCompare(eventPanel.list, "count", 1)
        }

        function test_drag_onto_a_target() {
            const row = rowAt(dataPanel.list, 0)
            const start = row.nameBox.mapToItem(root, 10, row.nameBox.height / 2)
            mousePress(root, start.x, start.y)
            for (let x = start.x; x <= 700; x += 50)
                mouseMove(root, x, start.y)
            mouseRelease(root, 700, start.y)
            compare(target.dropped, [row.channelID])
            compare(values.count, 4)
        }

        function test_drag_outlives_its_row() {
            const row = rowAt(dataPanel.list, 1)
            const id = row.channelID
            const start = row.nameBox.mapToItem(root, 10, row.nameBox.height / 2)
            mousePress(root, start.x, start.y)
            mouseMove(root, start.x + 30, start.y)
            mouseMove(root, start.x + 60, start.y)
            // The row goes and the filter runs while the drag is under way.
            for (let i = 0; i < values.count; ++i) {
                if (values.get(i).channelID === id)
                    values.remove(i)
            }
            findChild(dataPanel, "liveFilter").text = "speed"
            tryCompare(dataPanel.list, "count", 3)
            for (let x = start.x + 60; x <= 700; x += 50)
                mouseMove(root, x, start.y)
            mouseRelease(root, 700, start.y)
            compare(target.dropped, [id])
        }

        function test_drop_outside_any_target_changes_nothing() {
            const row = rowAt(dataPanel.list, 0)
            const start = row.nameBox.mapToItem(root, 10, row.nameBox.height / 2)
            mousePress(root, start.x, start.y)
            mouseMove(root, start.x + 40, start.y + 5)
            mouseMove(root, 500, start.y + 5)
            mouseRelease(root, 500, start.y + 5)
            compare(target.dropped, [])
            compare(values.count, 4)
            verify(!findChild(dataPanel, "liveDragProxy").visible)
            compare(row.nameBox.opacity, 1)
        }
    }
}
