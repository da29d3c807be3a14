import QtQuick
import QtQuick.Controls.Basic
import Korvan 1.0
import ColorPicker 1.0

// A colour field: its text, a swatch that opens the colour picker, and a drop
// target for dragged colours and colour texts.
FocusScope {
    id: edit

    property alias color: holder.value
    property string label: ""
    property int labelWidth: Math.ceil(input.labelWidth)
    property font font: Qt.font({ pixelSize: Style.fontSizeNormalPx })
    readonly property alias input: input
    readonly property alias dropArea: drop
    // The picker while it is open.
    property var picker: null
    readonly property var dragMimeData: ({ "text/plain": edit._text(), "application/x-color": edit.color })

    signal accepted

    function _text() {
        return holder.value.valid ? holder.value.toString() : ""
    }

    // A colour from a text, or undefined when it names none.
    function _parse(text) {
        try {
            return Qt.color(text)
        } catch (e) {
            return undefined
        }
    }

    function _set(color) {
        holder.set_value(color)
        input.text = Qt.binding(_text)
        accepted()
    }

    function openPicker() {
        picker = pickerComponent.createObject(edit.Window.contentItem ?? edit, { color: holder.value })
        picker.open()
    }

    implicitWidth: input.implicitWidth + swatch.width + Style.dimensionSpacing
    implicitHeight: Style.dimensionControlImplicitHeight

    ColorValue {
        id: holder
    }

    KvTextInput {
        id: input
        objectName: "colorText"
        anchors.left: parent.left
        anchors.right: swatch.left
        anchors.rightMargin: Style.dimensionSpacing
        height: parent.height
        label: edit.label
        font: edit.font
        text: edit._text()
        validator: RegularExpressionValidator {
            regularExpression: /^#([0-9A-Fa-f]{6}|[0-9A-Fa-f]{8})$/
        }
        onAccepted: {
            edit._set(edit._parse(text))
            edit.openPicker()
        }
        // After accepted(), which the field emits after editingFinished().
        onEditingFinished: Qt.callLater(() => input.text = Qt.binding(edit._text))
    }

    Item {
        id: swatch
        objectName: "swatch"
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        width: 22
        height: 22

        Rectangle {
            id: face
            width: swatch.width
            height: swatch.height
            color: holder.value
            border.color: Style.colorBorder

            Drag.active: swatchMouse.drag.active
            Drag.source: edit
            Drag.keys: ["text/plain", "application/x-color"]
            Drag.supportedActions: Qt.CopyAction
            Drag.proposedAction: Qt.CopyAction
        }

        MouseArea {
            id: swatchMouse
            anchors.fill: parent
            drag.target: face
            onClicked: edit.openPicker()
            onReleased: {
                face.Drag.drop()
                face.x = 0
                face.y = 0
            }
        }
    }

    Rectangle {
        anchors.fill: parent
        visible: drop.containsDrag
        color: Qt.rgba(Style.colorPrimary.r, Style.colorPrimary.g, Style.colorPrimary.b, 0.15)
        border.width: 2
        border.color: Style.colorPrimary
    }

    DropArea {
        id: drop
        anchors.fill: parent
        keys: ["text/plain", "application/x-color"]
        onEntered: drag => {
            if (drag.source === edit)
                drag.accepted = false
        }
        onDropped: dropEvent => {
            const payload = dropEvent.source && dropEvent.source.dragMimeData ? dropEvent.source.dragMimeData : {}
            let color = dropEvent.hasColor ? dropEvent.colorData : payload["application/x-color"]
            if (color === undefined) {
                const text = String(dropEvent.hasText ? dropEvent.text : payload["text/plain"] ?? "").trim()
                if (text.length === 0)
                    return
                color = edit._parse(text)
                if (color === undefined)
                    return
            }
            edit._set(color)
            dropEvent.accept(Qt.CopyAction)
        }
    }

    Component {
        id: pickerComponent

        KvColorPicker {
            onAccepted: {
                edit._set(color)
                input.forceActiveFocus()
            }
            onClosed: {
                edit.picker = null
                destroy()
            }
        }
    }
}
