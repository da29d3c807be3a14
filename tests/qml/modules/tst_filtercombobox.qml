import QtQuick
import QtTest
import QtQuick.Controls.Basic
import Korvan.UIComponents

Item {
    id: root
    width: 600
    height: 500

    ListModel {
        id: channels
        ListElement { name: "Engine Speed"; value: 11 }
        ListElement { name: "Gear"; value: 12 }
        ListElement { name: "Oil Pressure"; value: 13 }
    }

    KvFilterComboBox {
        id: combo
        width: 300
        model: channels
        textRole: "name"
        valueRole: "value"
    }

    Component {
        id: comboComponent
        KvFilterComboBox {
            model: channels
            textRole: "name"
            valueRole: "value"
        }
    }

    SignalSpy { id: activatedSpy; target: combo; signalName: "activated" }
    SignalSpy { id: valueSpy; target: combo; signalName: "valueChanged" }

    TestCase {
        name: "KvFilterComboBox"
        when: windowShown

        function init() {
            combo.selectedValue = undefined
            activatedSpy.clear()
            valueSpy.clear()
        }

        function test_selectionSurvivesResort() {
            combo.selectedValue = 13
            compare(combo.currentIndex, 2)
            compare(combo.displayText, "Oil Pressure")
            channels.move(2, 0, 1)
            compare(combo.currentIndex, 0)
            compare(combo.displayText, "Oil Pressure")
            channels.insert(0, { name: "Brake Pressure", value: 14 })
            compare(combo.currentIndex, 1)
            channels.remove(1)
            compare(combo.currentIndex, -1)
            compare(combo.displayText, "")
            channels.insert(2, { name: "Oil Pressure", value: 13 })
            compare(combo.displayText, "Oil Pressure")
        }

        function test_selectionGivenAtCreation() {
            const created = createTemporaryObject(comboComponent, root, { selectedValue: 12 })
            compare(created.displayText, "Gear")
        }

        function test_typeAndPick() {
            combo.forceActiveFocus()
            keyClick(Qt.Key_Space)
            const popup = findPopup()
            tryCompare(popup, "opened", true)
            keyClick(Qt.Key_G)
            compare(combo.finalFilterText, "g")
            tryCompare(listOf(popup), "count", 1)
            keyClick(Qt.Key_Return)
            tryCompare(popup, "opened", false)
            compare(activatedSpy.count, 1)
            const gearRow = combo.indexOfValue(12)
            compare(activatedSpy.signalArguments[0][0], gearRow)
            compare(valueSpy.signalArguments[0][0], 12)
            compare(combo.selectedValue, 12)
            compare(combo.displayText, "Gear")
        }

        function test_downMovesTheCurrentRow() {
            const picked = []
            for (let downs = 0; downs < 2; ++downs) {
                combo.forceActiveFocus()
                keyClick(Qt.Key_Return)
                const popup = findPopup()
                tryCompare(popup, "opened", true)
                tryCompare(listOf(popup), "count", channels.count)
                for (let i = 0; i < downs; ++i)
                    keyClick(Qt.Key_Down)
                keyClick(Qt.Key_Return)
                tryCompare(popup, "opened", false)
                const row = activatedSpy.signalArguments[downs][0]
                compare(combo.selectedValue, channels.get(row).value)
                compare(combo.displayText, channels.get(row).name)
                picked.push(row)
            }
            verify(picked[0] !== picked[1], "Down moved the current row")
        }

        function listOf(popup) {
            return popup.contentItem.children[1]
        }

        function findPopup() {
            for (let i = 0; i < combo.data.length; ++i)
                if (combo.data[i] instanceof Popup)
                    return combo.data[i]
            return null
        }
    }
}
