import QtQuick
import QtQuick.Controls.Basic
import ColorPicker 1.0
import Korvan.Helpers

// One colour channel from 0 to 1: a label, a field with three decimals and
// a slider over the channel's gradient.
Control {
    id: control

    property string label: ""
    property real value: 0
    property color sliderBackgroundColor: "transparent"
    property Gradient sliderBackgroundGradient: null
    readonly property alias field: field
    readonly property alias slider: slider

    signal editFinished
    signal valueModified(real value)

    function _clamped(v) {
        return Math.max(0, Math.min(1, v))
    }

    function _step(event) {
        const shift = (event.modifiers & Qt.ShiftModifier) !== 0
        const ctrl = (event.modifiers & Qt.ControlModifier) !== 0
        return shift && ctrl ? 0.001 : shift ? 0.01 : 0.1
    }

    function _resetField() {
        field.text = Qt.binding(() => LocaleNumber.show(control.value, "", 3))
    }

    implicitWidth: 150
    implicitHeight: 32
    hoverEnabled: true

    ToolTip.visible: hovered
    ToolTip.delay: 1500
    ToolTip.timeout: 3000
    ToolTip.text: qsTr("Use the Plus or Minus key to increase or decrease values.\nPress Shift or Ctrl+Shift Key to more precise adjustments")

    contentItem: Row {
        spacing: 4

        Text {
            width: Math.max(18, implicitWidth)
            height: parent.height
            text: control.label
            color: "white"
            font.pixelSize: 14
            verticalAlignment: Text.AlignVCenter
        }

        Rectangle {
            width: 52
            height: parent.height
            color: "#181818"
            border.color: field.activeFocus ? "#0080FF" : "#606060"
            border.width: field.activeFocus ? 2 : 1

            TextInput {
                id: field
                objectName: "field"
                anchors.fill: parent
                anchors.margins: 4
                verticalAlignment: TextInput.AlignVCenter
                text: LocaleNumber.show(control.value, "", 3)
                color: acceptableInput ? "white" : "red"
                selectByMouse: true
                validator: TextFieldDoubleValidator {
                    bottom: 0
                    top: 1
                    decimals: 3
                }

                function _enter() {
                    if (acceptableInput) {
                        control.valueModified(control._clamped(LocaleNumber.read(text, "")))
                        control.editFinished()
                    }
                    control._resetField()
                }

                Keys.onPressed: event => {
                    if (event.key === Qt.Key_Plus || event.key === Qt.Key_Minus) {
                        const step = control._step(event) * (event.key === Qt.Key_Plus ? 1 : -1)
                        control.valueModified(control._clamped(control.value + step))
                        event.accepted = true
                    }
                }
                Keys.onReturnPressed: _enter()
                Keys.onEnterPressed: _enter()
                onEditingFinished: control.editFinished()
            }
        }

        Slider {
            id: slider
            width: parent.width - x
            height: parent.height
            from: 0
            to: 1
            value: control.value
            activeFocusOnTab: false
            padding: 0

            onMoved: {
                control.valueModified(value)
                if (!pressed)
                    settleTimer.restart()
            }
            onPressedChanged: {
                if (!pressed)
                    control.editFinished()
            }
            Keys.onReturnPressed: control.editFinished()
            Keys.onEnterPressed: control.editFinished()

            Timer {
                id: settleTimer
                interval: 300
                onTriggered: control.editFinished()
            }

            background: Item {
                width: slider.availableWidth
                height: 32
                y: (slider.height - height) / 2

                Image {
                    anchors.fill: parent
                    source: "assets/alphaBackground.png"
                    fillMode: Image.Tile
                }
                Rectangle {
                    anchors.fill: parent
                    color: control.sliderBackgroundColor
                    gradient: control.sliderBackgroundGradient
                }
            }

            handle: Rectangle {
                x: slider.visualPosition * (slider.availableWidth - width)
                y: (slider.height - height) / 2
                width: 2
                height: 32
                color: slider.pressed ? "#f0f0f0" : "#f6f6f6"
                border.color: "#bdbebf"
            }
        }
    }
}
