import QtQuick
import QtQuick.Controls.Basic

MenuItem {
    id: control

    implicitWidth: 200
    implicitHeight: 25
    opacity: enabled ? Style.opacityEnabled : Style.opacityDisabled

    // A checkable entry that is one choice of several: a round mark in
    // place of the check box.
    property bool radio: false

    // A submenu's entry shows the glyph its menu names.
    readonly property string _glyph: subMenu ? (subMenu.iconName ?? "") : icon.name
    readonly property color _foreground: control.highlighted ? Style.colorForegroundActive : Style.menuForgroundEnabled

    indicator: Item {
        x: control.leftPadding
        anchors.verticalCenter: parent.verticalCenter
        width: 20
        height: 20

        Rectangle {
            objectName: "menuCheckBox"
            anchors.fill: parent
            visible: control.checkable && !control.radio
            radius: 3
            color: "transparent"
            border.color: control._foreground

            KvFontIcon {
                anchors.fill: parent
                visible: control.checked
                codePoint: "\ue876"
                color: control._foreground
            }
        }
        Rectangle {
            objectName: "menuRadioMark"
            anchors.centerIn: parent
            width: 14
            height: 14
            radius: width / 2
            visible: control.checkable && control.radio
            color: "transparent"
            border.color: control._foreground

            Rectangle {
                anchors.centerIn: parent
                width: parent.width / 2
                height: width
                radius: width / 2
                visible: control.checked
                color: control._foreground
            }
        }
        KvFontIcon {
            objectName: "menuGlyph"
            anchors.fill: parent
            visible: !control.checkable && control._glyph.length > 0
            codePoint: control._glyph
            color: control._foreground
        }
    }

    arrow: KvTriangle {
        x: control.width - width - control.rightPadding
        anchors.verticalCenter: parent.verticalCenter
        width: 6
        height: 8
        rotation: -90
        visible: control.subMenu
        color: control._foreground
    }

    contentItem: KvText {
        leftPadding: 20 + control.spacing
        text: control.text
        font: control.font
        color: control._foreground
        elide: Text.ElideRight
        verticalAlignment: Text.AlignVCenter
    }

    background: Rectangle {
        color: control.highlighted ? Style.menuHighlightColour : "transparent"
        border.width: control.highlighted ? 1 : 0
        border.color: Style.colorPrimary
    }
}
