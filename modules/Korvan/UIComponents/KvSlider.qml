import QtQuick
import QtQuick.Controls.Basic

Item {
    id: root

    property alias from: slider.from
    property alias to: slider.to
    property alias value: slider.value
    property alias stepSize: slider.stepSize
    property alias snapMode: slider.snapMode
    property alias focusPolicy: slider.focusPolicy
    readonly property alias pressed: slider.pressed
    property bool showTextInput: false
    property alias lowText: lowInput.text
    property alias highText: highInput.text

    signal moved
    signal lowTextEditingFinished
    signal highTextEditingFinished

    implicitWidth: Style.dimensionControlImplicitWidth
    implicitHeight: Style.dimensionControlImplicitHeight
    opacity: enabled ? Style.opacityEnabled : Style.opacityDisabled

    KvTextInput {
        id: lowInput
        anchors.left: parent.left
        width: 50
        height: parent.height
        visible: root.showTextInput
        onEditingFinished: root.lowTextEditingFinished()
    }

    Slider {
        id: slider
        anchors.left: root.showTextInput ? lowInput.right : parent.left
        anchors.right: root.showTextInput ? highInput.left : parent.right
        height: parent.height
        value: 0.5
        onMoved: root.moved()

        background: Rectangle {
            x: slider.leftPadding
            y: slider.topPadding + slider.availableHeight / 2 - height / 2
            width: slider.availableWidth
            height: 2
            color: Style.colorForegroundDisabled

            Rectangle {
                width: slider.visualPosition * parent.width
                height: parent.height
                color: Style.colorForeground
            }
        }

        handle: Rectangle {
            x: slider.leftPadding + slider.visualPosition * (slider.availableWidth - width)
            y: slider.topPadding + slider.availableHeight / 2 - height / 2
            width: 16
            height: 16
            radius: 8
            color: Style.colorControl
            border.width: 2
            border.color: slider.activeFocus ? Style.colorFocusHint : Style.colorForeground
        }
    }

    KvTextInput {
        id: highInput
        anchors.right: parent.right
        width: 50
        height: parent.height
        visible: root.showTextInput
        onEditingFinished: root.highTextEditingFinished()
    }
}
