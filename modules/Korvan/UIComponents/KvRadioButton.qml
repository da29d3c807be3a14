import QtQuick
import QtQuick.Controls.Basic

RadioButton {
    id: control

    property color foregroundColorOverride: Style.colorForeground
    property color hoverColorOverride: Style.colorForegroundHover
    property color backgroundColorOverride: Style.colorControl

    readonly property color _foreground: control.hovered || control.visualFocus
                                         ? control.hoverColorOverride : control.foregroundColorOverride

    implicitHeight: Style.dimensionControlImplicitHeight
    opacity: enabled ? Style.opacityEnabled : Style.opacityDisabled
    spacing: Style.dimensionSpacing

    indicator: Rectangle {
        x: control.leftPadding
        anchors.verticalCenter: parent.verticalCenter
        width: control.availableHeight * 0.7
        height: width
        radius: width / 2
        color: "transparent"
        border.width: Style.dimensionControlBorderWidth
        border.color: control._foreground

        Rectangle {
            anchors.centerIn: parent
            width: parent.width / 2
            height: width
            radius: width / 2
            color: control._foreground
            visible: control.checked
        }
    }

    contentItem: KvText {
        leftPadding: control.indicator.width + control.spacing
        text: control.text
        font: control.font
        color: control._foreground
        elide: Text.ElideRight
        verticalAlignment: Text.AlignVCenter
        Behavior on color { ColorAnimation { duration: Style.animationDurationNormal } }
    }

    background: Rectangle {
        implicitWidth: 100
        implicitHeight: 40
        color: control.pressed ? Style.colorControlPressed
                               : control.hovered ? Style.colorControlHover : control.backgroundColorOverride
    }
}
