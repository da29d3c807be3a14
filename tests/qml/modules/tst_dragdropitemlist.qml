import QtQuick
import QtTest
import Korvan 1.0
import Korvan.Misc

Item {
    id: root
    width: 400
    height: 400

    ListModel {
        id: rows
        property string path: "gridGroups"
        ListElement { modelData: "first"; path: "gridGroups[0]" }
        ListElement { modelData: "second"; path: "gridGroups[1]" }
        ListElement { modelData: "third"; path: "gridGroups[2]" }
        ListElement { modelData: "fourth"; path: "gridGroups[3]" }
    }

    DragDropItemList {
        id: list
        width: 300
        height: 300
        listModel: rows
        key: "row"
    }

    TestCase {
        name: "DragDropItemList"
        when: windowShown

        function init() {
            config.clear()
        }

        function test_dropIndex_data() {
            return [
                { tag: "upper half of the next row", from: 1, target: 2, upper: true, expected: -1 },
                { tag: "lower half of the next row", from: 1, target: 2, upper: false, expected: 2 },
                { tag: "lower half of the previous row", from: 2, target: 1, upper: false, expected: -1 },
                { tag: "upper half of the previous row", from: 2, target: 1, upper: true, expected: 1 },
                { tag: "own row, upper half", from: 1, target: 1, upper: true, expected: -1 },
                { tag: "own row, lower half", from: 1, target: 1, upper: false, expected: -1 },
                { tag: "to the end", from: 0, target: 3, upper: false, expected: 3 },
                { tag: "to the top", from: 3, target: 0, upper: true, expected: 0 },
                { tag: "never beyond the list", from: 5, target: 3, upper: false, expected: 3 },
                { tag: "no source row", from: -1, target: 2, upper: true, expected: -1 },
            ]
        }

        function test_dropIndex(data) {
            compare(list.dropIndex(data.from, data.target, data.upper, 4), data.expected)
        }

        function test_dragMovesThroughConfig() {
            const first = list.itemAtIndex(0)
            const third = list.itemAtIndex(2)
            // The lifted row trails the pointer by the drag threshold.
            const targetY = third.y + third.height * 0.75 + Qt.styleHints.startDragDistance
            mousePress(list, 20, first.height / 2)
            for (let y = first.height / 2; y <= targetY; y += 4)
                mouseMove(list, 20, y)
            mouseRelease(list, 20, targetY)
            compare(config.calls.length, 1)
            const call = config.calls[0]
            compare(call.cmd, ConfigurationCommand.Move)
            compare(call.path, "gridGroups[0]")
            compare(call.value, 2)
            compare(call.type, ConfigurationPresenter.Function)
            compare(list.selectedIndex, 2)
        }

        function test_dropOnOwnRowDoesNothing() {
            const second = list.itemAtIndex(1)
            const y = second.y + second.height / 2
            mousePress(list, 20, y - 6)
            for (let step = 0; step < 8; ++step)
                mouseMove(list, 20 + step, y - 6 + step * 2)
            mouseRelease(list, 27, y + 8)
            compare(config.calls.length, 0)
        }

        function test_selectedPath() {
            mouseClick(list, 20, list.itemAtIndex(3).y + 5)
            compare(list.selectedPath, "gridGroups[3]")
        }
    }
}
