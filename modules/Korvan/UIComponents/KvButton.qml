import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Controls.impl

Button {
    id: control

    property bool iconOnly: false
    property color foregroundColorOverride: Style.colorForeground
    property color hoverColorOverride: Style.colorForegroundHover
    property color backgroundColorOverride: Style.colorControl

    readonly property color _foreground: control.hovered || control.visualFocus
                                         ? control.hoverColorOverride : control.foregroundColorOverride

    implicitHeight: Style.dimensionControlImplicitHeight
    opacity: enabled ? Style.opacityEnabled : Style.opacityDisabled
    icon.color: _foreground

    Keys.onReturnPressed: control.clicked()
    Keys.onEnterPressed: control.clicked()

    contentItem: Item {
        implicitWidth: label.implicitWidth
        implicitHeight: label.implicitHeight

        IconImage {
            anchors.centerIn: parent
            width: Math.min(parent.width, parent.height, control.icon.width)
            height: width
            source: control.icon.source
            color: control._foreground
            visible: !label.visible
            fillMode: Image.PreserveAspectFit
        }
        KvText {
            id: label
            anchors.fill: parent
            visible: control.text.length > 0
            text: control.text
            font: control.font
            color: control._foreground
            elide: Text.ElideRight
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            Behavior on color { ColorAnimation { duration: Style.animationDurationNormal } }
        }
    }

    background: Rectangle {
        implicitWidth: 100
        implicitHeight: 40
        visible: !control.iconOnly
        color: control.pressed ? Style.colorControlPressed
                               : control.hovered ? Style.colorControlHover : control.backgroundColorOverride
        border.width: Style.dimensionControlBorderWidth
        border.color: Qt.lighter(control._foreground, Style.lightnessControlBorder)
        radius: Style.dimensionControlRadius
    }
}
