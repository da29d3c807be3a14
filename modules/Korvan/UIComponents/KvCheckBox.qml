import QtQuick
import QtQuick.Controls.Basic

// The text at the left, the box at the right.
CheckBox {
    id: control

    property int labelWidth: Math.ceil(labelMetrics.advanceWidth)
    property bool showBox: true

    readonly property color _foreground: control.hovered ? Style.colorForegroundHover : Style.colorForeground

    implicitHeight: Style.dimensionControlImplicitHeight
    implicitWidth: (text.length > 0 ? labelWidth + Style.dimensionSpacing : 0) + implicitHeight
    opacity: enabled ? Style.opacityEnabled : Style.opacityDisabled
    padding: 0
    spacing: Style.dimensionSpacing

    TextMetrics {
        id: labelMetrics
        font: control.font
        text: control.text
    }

    Keys.onReturnPressed: control.toggle()
    Keys.onEnterPressed: control.toggle()

    contentItem: KvText {
        id: label
        width: control.labelWidth
        text: control.text
        font: control.font
        color: control._foreground
        elide: Text.ElideRight
        verticalAlignment: Text.AlignVCenter
        Behavior on color { ColorAnimation { duration: Style.animationDurationNormal } }
    }

    indicator: Rectangle {
        x: control.text.length > 0 ? control.labelWidth + control.spacing : 0
        anchors.verticalCenter: parent.verticalCenter
        width: control.height
        height: control.height
        visible: control.showBox
        color: Style.colorControl
        radius: Style.dimensionControlRadius
        border.width: Style.dimensionControlBorderWidth
        border.color: control.activeFocus ? Style.colorPrimary
                                          : Qt.lighter(control._foreground, Style.lightnessControlBorder)

        Canvas {
            id: tick
            anchors.fill: parent
            anchors.margins: parent.width / 5
            opacity: control.checked ? (control.enabled ? 1 : 0.5) : 0
            onPaint: {
                const ctx = getContext("2d")
                ctx.reset()
                ctx.strokeStyle = control._foreground
                ctx.lineWidth = Math.max(2, width / 6)
                ctx.beginPath()
                ctx.moveTo(0, height * 0.55)
                ctx.lineTo(width * 0.4, height * 0.9)
                ctx.lineTo(width, height * 0.1)
                ctx.stroke()
            }
            Behavior on opacity { NumberAnimation { duration: Style.animationDurationFast } }
            Connections {
                target: control
                function on_ForegroundChanged() { tick.requestPaint() }
            }
        }
    }
}
