import QtQuick
import QtTest
import Korvan.UIComponents

Item {
    id: root
    width: 400
    height: 200

    KvTextInput {
        id: field
        width: 300
        highlightOnFocus: false
    }

    TestCase {
        name: "KvTextInput"
        when: windowShown

        function enter(text, cursor) {
            field.text = text
            field.forceActiveFocus()
            inputOf(field).cursorPosition = cursor === undefined ? text.length : cursor
        }

        function init() {
            config.clear()
            field.readOnly = false
        }

        function test_undoRedoGoToConfig_data() {
            return [
                { tag: "Ctrl+Z", key: Qt.Key_Z, modifiers: Qt.ControlModifier, call: "undo" },
                { tag: "Ctrl+Y", key: Qt.Key_Y, modifiers: Qt.ControlModifier, call: "redo" },
                { tag: "Ctrl+Shift+Z", key: Qt.Key_Z, modifiers: Qt.ControlModifier | Qt.ShiftModifier, call: "redo" },
            ]
        }

        function test_undoRedoGoToConfig(data) {
            enter("")
            keyClick(Qt.Key_A)
            keyClick(Qt.Key_B)
            compare(field.text, "ab")
            keyClick(data.key, data.modifiers)
            compare(field.text, "ab", "the field's own undo must not run")
            compare(config.calls.length, 1)
            compare(config.calls[0].call, data.call)
            verify(config.calls[0].context !== null)
            let item = config.calls[0].context
            while (item && item !== field)
                item = item.parent
            compare(item, field, "the context is the field or inside it")
        }

        function test_altX_data() {
            return [
                { tag: "code to emoji", text: "1F600", expected: "\u{1F600}" },
                { tag: "emoji to code", text: "a\u{1F600}", expected: "a1F600" },
                { tag: "short code", text: "x41", expected: "xA" },
                { tag: "BMP character padded to four", text: "é", expected: "00E9" },
                { tag: "non-hex character", text: "z", expected: "007A" },
                { tag: "longest valid run of at most six", text: "abc1F600", expected: "abc\u{1F600}" },
                { tag: "run above 10FFFF uses a shorter run", text: "110000", expected: "1\u{10000}" },
                { tag: "surrogate code is not a character", text: "D800", expected: "D\u0800" },
                { tag: "five digits beyond the BMP", text: "10041", expected: "\u{10041}" },
                { tag: "digits before the cursor only", text: "41zz", cursor: 2, expected: "Azz" },
            ]
        }

        function test_altX(data) {
            enter(data.text, data.cursor)
            keyClick(Qt.Key_X, Qt.AltModifier)
            compare(field.text, data.expected)
        }

        function test_altXRoundTrip() {
            enter("1F600")
            keyClick(Qt.Key_X, Qt.AltModifier)
            compare(field.text, "\u{1F600}")
            keyClick(Qt.Key_X, Qt.AltModifier)
            compare(field.text, "1F600")
        }

        function test_altXReadOnly() {
            enter("41")
            field.readOnly = true
            keyClick(Qt.Key_X, Qt.AltModifier)
            compare(field.text, "41")
        }

        function inputOf(item) {
            for (let i = 0; i < item.children.length; ++i) {
                const child = item.children[i]
                if (child instanceof TextInput)
                    return child
                const found = inputOf(child)
                if (found)
                    return found
            }
            return null
        }
    }
}
