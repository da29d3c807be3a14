import QtQuick
import QtTest
import Korvan.UIComponents
import ColorPicker 1.0

// The colour picker dialog, the colour field and the slider fields.
Item {
    id: root
    width: 800
    height: 700

    Component {
        id: pickerComponent
        KvColorPicker {}
    }

    Component {
        id: editComponent
        KvColorEdit {
            x: 20
            y: 20
            width: 300
        }
    }

    Component {
        id: sliderComponent
        HSVSlider {
            width: 300
            backend: ColorPickerBackend {}
        }
    }

    // A drag source as the sampler and the history offer colours.
    Rectangle {
        id: source
        property var dragMimeData: ({})
        width: 10
        height: 10
        x: 600
        y: 600
        Drag.source: source
        Drag.hotSpot.x: 5
        Drag.hotSpot.y: 5
    }

    SignalSpy {
        id: acceptedSpy
        signalName: "accepted"
    }

    TestCase {
        name: "ColorPicker"
        when: windowShown

        function init() {
            ColorHistoryModel.clear()
            acceptedSpy.clear()
        }

        function historyColor(row) {
            return ColorHistoryModel.data(ColorHistoryModel.index(row, 0), 257)
        }

        function openPicker(color) {
            const picker = createTemporaryObject(pickerComponent, root, { color: color })
            picker.open()
            tryVerify(() => picker.opened)
            return picker
        }

        function typeInto(item, text) {
            mouseClick(item)
            // The field selects its text once it has the focus.
            wait(20)
            keyClick(Qt.Key_A, Qt.ControlModifier)
            keyClick(Qt.Key_Delete)
            for (const c of text)
                keyClick(c)
            keyClick(Qt.Key_Return)
        }

        function test_hex_digits_set_the_colour_with_alpha() {
            const picker = openPicker("#00ff00")
            compare(picker.hexInput.text, "00FF00")
            typeInto(picker.hexInput, "80FF0000")
            fuzzyCompare(picker.color.a, 128 / 255, 0.002)
            compare(picker.color.r, 1)
            compare(picker.color.g, 0)
            compare(picker.wheel.color, picker.color)
            compare(picker.hexInput.text, "80FF0000")
            // Seven digits are not a colour: nothing changes.
            typeInto(picker.hexInput, "1234567")
            fuzzyCompare(picker.color.a, 128 / 255, 0.002)
            compare(picker.color.r, 1)
        }

        function test_ok_adds_to_the_history_and_cancel_does_not() {
            let picker = openPicker("#336699")
            mouseClick(findChild(picker, "cancelButton"))
            tryVerify(() => !picker.visible)
            compare(ColorHistoryModel.rowCount(), 0)

            picker = openPicker("#336699")
            picker.wheel.setHue(0.5)
            compare(picker.color, picker.wheel.color)
            mouseClick(findChild(picker, "okButton"))
            tryVerify(() => !picker.visible)
            compare(ColorHistoryModel.rowCount(), 1)
            compare(String(historyColor(0)), String(picker.color))
        }

        function test_a_history_click_takes_its_colour() {
            ColorHistoryModel.append("#ff8000")
            const picker = openPicker("white")
            tryVerify(() => picker.history.swatches.count === 1)
            mouseClick(picker.history.swatches.itemAt(0))
            verify(Qt.colorEqual(picker.color, "#ff8000"))
            compare(picker.wheel.color, picker.color)
        }

        function test_colour_edit_takes_six_or_eight_digits_data() {
            return [
                { tag: "six", text: "#12ab56", color: "#12ab56", accepted: true },
                { tag: "eight", text: "#8012ab56", color: "#8012ab56", accepted: true },
                { tag: "seven", text: "#1234567", color: "#000000", accepted: false },
                { tag: "no hash", text: "12ab56", color: "#000000", accepted: false },
            ]
        }

        function test_colour_edit_takes_six_or_eight_digits(data) {
            const edit = createTemporaryObject(editComponent, root, { color: "#000000" })
            acceptedSpy.target = edit
            edit.input.forceActiveFocus()
            edit.input.text = data.text
            keyClick(Qt.Key_Return)
            verify(Qt.colorEqual(edit.color, data.color), edit.color)
            compare(acceptedSpy.count, data.accepted ? 1 : 0)
            // Return also opened the picker on the accepted colour.
            compare(edit.picker !== null, data.accepted)
            if (data.accepted) {
                tryVerify(() => edit.picker.opened)
                verify(Qt.colorEqual(edit.picker.color, data.color))
                edit.picker.reject()
                tryVerify(() => edit.picker === null)
                compare(edit.input.text, edit.color.toString())
            }
        }

        function test_colour_edit_takes_dropped_colours_data() {
            return [
                { tag: "application/x-color", keys: ["application/x-color"], data: { "application/x-color": "#00ff00" }, color: "#00ff00", accepted: true },
                { tag: "text/plain", keys: ["text/plain"], data: { "text/plain": "  #800000ff " }, color: "#800000ff", accepted: true },
                { tag: "blank text", keys: ["text/plain"], data: { "text/plain": "   " }, color: "#000000", accepted: false },
                { tag: "text naming no colour", keys: ["text/plain"], data: { "text/plain": "#12" }, color: "#000000", accepted: false },
            ]
        }

        function test_colour_edit_takes_dropped_colours(data) {
            const edit = createTemporaryObject(editComponent, root, { color: "#000000" })
            acceptedSpy.target = edit
            source.dragMimeData = data.data
            source.Drag.keys = data.keys
            source.x = 600
            source.y = 600
            source.Drag.active = true
            source.x = edit.x + 40
            source.y = edit.y + 5
            tryVerify(() => edit.dropArea.containsDrag)
            source.Drag.drop()
            source.Drag.active = false
            verify(Qt.colorEqual(edit.color, data.color), edit.color)
            compare(acceptedSpy.count, data.accepted ? 1 : 0)
            compare(edit.input.text, edit.color.toString())
        }

        // Slider fields read and show numbers as the locale writes them.
        function local(text) {
            return text.replace(".", Qt.locale().decimalPoint)
        }

        function test_hue_of_greys_keeps_the_last_hue() {
            const sliders = createTemporaryObject(sliderComponent, root)
            const hue = findChild(sliders, "hue")
            sliders.backend.currentColor = "white"
            compare(hue.field.text, local("0.000"))
            verify(hue.field.acceptableInput)
            sliders.backend.currentColor = Qt.hsva(0.25, 1, 1, 1)
            compare(hue.field.text, local("0.250"))
            sliders.backend.currentColor = "black"
            compare(hue.field.text, local("0.250"))
            verify(hue.field.acceptableInput)
        }

        function test_slider_field_refuses_a_fourth_decimal_and_keeps_out_of_range_values() {
            const sliders = createTemporaryObject(sliderComponent, root)
            sliders.backend.currentColor = Qt.rgba(1, 0, 0, 1)
            const saturation = findChild(sliders, "saturation")
            mouseClick(saturation.field)
            keyClick(Qt.Key_A, Qt.ControlModifier)
            for (const c of local("0.1234"))
                keyClick(c)
            compare(saturation.field.text, local("0.123"))
            keyClick(Qt.Key_A, Qt.ControlModifier)
            for (const c of local("1.5"))
                keyClick(c)
            verify(!saturation.field.acceptableInput)
            compare(saturation.field.color, Qt.color("red"))
            keyClick(Qt.Key_Return)
            compare(sliders.backend.currentColor.hsvSaturation, 1)
            compare(saturation.field.text, local("1.000"))
            // Plus and Minus step by 0.1, with Shift by 0.01.
            keyClick(Qt.Key_Minus)
            fuzzyCompare(sliders.backend.currentColor.hsvSaturation, 0.9, 0.005)
            keyClick(Qt.Key_Minus, Qt.ShiftModifier)
            fuzzyCompare(sliders.backend.currentColor.hsvSaturation, 0.89, 0.005)
        }
    }
}
