import QtQuick
import QtQuick.Controls.Basic

TabButton {
    id: control

    property int uiLayer: 0
    property color tabIdleColor: Style.colorBackgroundAlt
    property color tabSelectedColor: Style.colorBorderAlt
    property bool closeButton: false
    property bool canMove: false
    property bool showIcon: false
    property string iconCodePoint: "\ue8d8"

    signal closeClicked
    signal moveLeftClicked
    signal moveRightClicked

    readonly property color _foreground: control.hovered ? Style.colorForegroundHover : Style.colorForeground

    height: 28
    width: implicitWidth
    implicitWidth: row.implicitWidth + 15
    focusPolicy: Qt.StrongFocus
    opacity: enabled ? Style.opacityEnabled : Style.opacityDisabled

    contentItem: Item {
        Row {
            id: row
            anchors.centerIn: parent
            spacing: 2

            KvFontIconButton {
                width: 16; height: 16
                visible: control.hovered && control.canMove
                noIconPadding: true
                focusPolicy: Qt.NoFocus
                codePoint: "\ue5cb"
                onClicked: control.moveLeftClicked()
            }
            KvFontIcon {
                width: 16; height: 16
                anchors.verticalCenter: parent.verticalCenter
                visible: control.showIcon
                codePoint: control.iconCodePoint
                color: control._foreground
            }
            KvText {
                anchors.verticalCenter: parent.verticalCenter
                text: control.text
                font: control.font
                color: control._foreground
                Behavior on color { ColorAnimation { duration: Style.animationDurationNormal } }
            }
            KvFontIconButton {
                width: 16; height: 16
                visible: control.hovered && control.canMove
                noIconPadding: true
                focusPolicy: Qt.NoFocus
                codePoint: "\ue5cc"
                onClicked: control.moveRightClicked()
            }
            KvFontIconButton {
                width: 16; height: 16
                visible: control.hovered && control.closeButton
                noIconPadding: true
                focusPolicy: Qt.NoFocus
                codePoint: "\ue5cd"
                onClicked: control.closeClicked()
            }
        }
    }

    background: Rectangle {
        color: control.checked ? control.tabSelectedColor : control.tabIdleColor
        border.width: control.activeFocus ? 1 : 0
        border.color: Style.colorPrimary

        Rectangle {
            width: parent.width
            height: 4
            visible: control.checked
            color: Style.colorForegroundActive
        }
    }
}
