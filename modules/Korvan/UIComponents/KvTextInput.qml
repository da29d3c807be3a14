import QtQuick

// A labelled single-line field. Ctrl+Z and Ctrl+Y undo and redo configuration
// edits, not keystrokes; Alt+X converts between a character and its code.
FocusScope {
    id: root

    property string label: ""
    property int labelWidth: Math.ceil(labelText.implicitWidth)
    property int labelAlignment: Text.AlignLeft
    property alias validator: input.validator
    readonly property alias displayText: input.displayText
    property alias text: input.text
    property alias font: input.font
    property alias verticalAlignment: input.verticalAlignment
    property alias horizontalAlignment: input.horizontalAlignment
    property alias wrapMode: input.wrapMode
    property alias selectByMouse: input.selectByMouse
    property bool noBorder: false
    property bool roundedEdges: false
    property alias readOnly: input.readOnly
    property bool highlightOnFocus: true
    property bool externalError: false
    property alias echoMode: input.echoMode
    property string placeholderText: ""

    signal accepted
    signal editingFinished
    signal textEdited

    readonly property bool _error: externalError || !input.acceptableInput
    readonly property color _foreground: _error ? Style.colorError
                                                : (hover.hovered || input.activeFocus) ? Style.colorForegroundHover
                                                                                      : Style.colorForeground
    readonly property int _fieldX: label.length > 0 ? labelWidth + Style.dimensionSpacing : 0

    // Replaces the hexadecimal code before the cursor by its character, or the
    // character before the cursor by its code. The code is the longest run of at
    // most six digits ending at the cursor that names a code point other than a
    // surrogate.
    function convertUnicodeAtCursor() {
        if (input.readOnly)
            return
        const cursor = input.cursorPosition
        const before = input.text.substring(0, cursor)
        const digits = /[0-9A-Fa-f]{1,6}$/.exec(before)
        if (digits) {
            for (let start = 0; start < digits[0].length; ++start) {
                const code = parseInt(digits[0].substring(start), 16)
                if (code <= 0x10FFFF && (code < 0xD800 || code > 0xDFFF)) {
                    const from = cursor - digits[0].length + start
                    _replace(from, cursor, String.fromCodePoint(code))
                    return
                }
            }
        }
        if (cursor === 0)
            return
        let from = cursor - 1
        const low = before.charCodeAt(from)
        if (from > 0 && low >= 0xDC00 && low <= 0xDFFF) {
            const high = before.charCodeAt(from - 1)
            if (high >= 0xD800 && high <= 0xDBFF)
                --from
        }
        const code = before.codePointAt(from)
        _replace(from, cursor, code.toString(16).toUpperCase().padStart(4, "0"))
    }

    function _replace(from, to, replacement) {
        input.remove(from, to)
        input.insert(from, replacement)
        input.cursorPosition = from + replacement.length
        root.textEdited()
    }

    function _configUndo(redo) {
        if (typeof config === "undefined" || !config)
            return
        if (redo)
            config.redo(input)
        else
            config.undo(input)
    }

    implicitWidth: _fieldX + Style.dimensionControlImplicitWidth
    implicitHeight: Style.dimensionControlImplicitHeight
    opacity: enabled ? Style.opacityEnabled : Style.opacityDisabled

    HoverHandler {
        id: hover
    }

    KvText {
        id: labelText
        width: root.labelWidth
        height: parent.height
        visible: root.label.length > 0
        text: root.label
        color: root._foreground
        horizontalAlignment: root.labelAlignment
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }

    Rectangle {
        id: field
        x: root._fieldX
        width: parent.width - x
        height: parent.height
        color: Style.colorControl
        radius: root.roundedEdges ? 3 : 0
        border.width: root.noBorder || root.readOnly ? 0 : input.activeFocus ? 2 : 1
        border.color: Qt.lighter(root._foreground, Style.lightnessControlBorder)

        MouseArea {
            anchors.fill: parent
            onPressed: mouse => {
                input.forceActiveFocus()
                mouse.accepted = false
            }
        }

        TextInput {
            id: input
            anchors.fill: parent
            anchors.leftMargin: Style.dimensionPadding * 2
            anchors.rightMargin: Style.dimensionPadding * 2
            focus: true
            clip: true
            color: root._foreground
            selectionColor: Style.colorPrimary
            selectedTextColor: Style.colorForegroundHighlight
            verticalAlignment: TextInput.AlignVCenter
            font.pixelSize: Style.fontSizeNormalPx
            selectByMouse: true

            onAccepted: root.accepted()
            onEditingFinished: root.editingFinished()
            onTextEdited: root.textEdited()
            onActiveFocusChanged: {
                if (!activeFocus || !root.highlightOnFocus)
                    return
                // Later, so that the press that gave the focus does not undo
                // it; not over what was typed in the meantime.
                const before = input.text
                Qt.callLater(() => {
                    if (input.activeFocus && input.text === before)
                        input.selectAll()
                })
            }

            Keys.onShortcutOverride: event => {
                const ctrl = (event.modifiers & Qt.ControlModifier) !== 0
                event.accepted = (ctrl && (event.key === Qt.Key_Z || event.key === Qt.Key_Y))
                        || ((event.modifiers & Qt.AltModifier) !== 0 && event.key === Qt.Key_X)
            }
            Keys.onPressed: event => {
                const ctrl = (event.modifiers & Qt.ControlModifier) !== 0
                const shift = (event.modifiers & Qt.ShiftModifier) !== 0
                if (ctrl && event.key === Qt.Key_Z) {
                    root._configUndo(shift)
                    event.accepted = true
                } else if (ctrl && event.key === Qt.Key_Y) {
                    root._configUndo(true)
                    event.accepted = true
                } else if ((event.modifiers & Qt.AltModifier) !== 0 && event.key === Qt.Key_X) {
                    root.convertUnicodeAtCursor()
                    event.accepted = true
                }
            }

            KvText {
                anchors.fill: parent
                visible: input.text.length === 0
                text: root.placeholderText
                font: input.font
                color: Style.colorForegroundDisabled
                verticalAlignment: Text.AlignVCenter
            }
        }
    }
}
