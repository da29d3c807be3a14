import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Controls.impl

// A button that asks before it acts: "Yes" emits confirmed().
Button {
    id: control

    property string confirmMessage: qsTr("Are you sure?")
    property string yesText: qsTr("Yes")
    property string noText: qsTr("No")
    property color foregroundColorOverride: Style.colorForeground
    property color hoverColorOverride: Style.colorForegroundHover

    signal confirmed

    readonly property color _foreground: control.hovered || control.visualFocus
                                         ? control.hoverColorOverride : control.foregroundColorOverride

    implicitHeight: Style.dimensionControlImplicitHeight
    opacity: enabled ? Style.opacityEnabled : Style.opacityDisabled

    function _keyPress() {
        if (confirmPopup.opened) {
            confirmPopup.close()
            control.confirmed()
        } else {
            confirmPopup.open()
        }
    }

    onClicked: confirmPopup.open()
    Keys.onReturnPressed: _keyPress()
    Keys.onEnterPressed: _keyPress()
    Keys.onEscapePressed: confirmPopup.close()

    contentItem: Row {
        spacing: Style.dimensionSpacing

        IconImage {
            anchors.verticalCenter: parent.verticalCenter
            width: control.icon.width
            height: control.icon.height
            source: control.icon.source
            color: control._foreground
            visible: control.icon.source.toString().length > 0
        }
        KvText {
            anchors.verticalCenter: parent.verticalCenter
            text: control.text
            font: control.font
            color: control._foreground
            elide: Text.ElideRight
        }
    }

    background: Rectangle {
        implicitWidth: 100
        implicitHeight: 40
        color: control.pressed ? Style.colorControlPressed
                               : control.hovered ? Style.colorControlHover : Style.colorControl
        border.color: Qt.lighter(control._foreground, Style.lightnessControlBorder)
    }

    KvConfirmPopup {
        id: confirmPopup
        message: control.confirmMessage
        yesText: control.yesText
        noText: control.noText
        onAccepted: control.confirmed()
    }
}
