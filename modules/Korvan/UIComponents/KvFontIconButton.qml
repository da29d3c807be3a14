import QtQuick
import QtQuick.Controls.Basic

// A glyph button, optionally labelled, optionally asking before it confirms.
AbstractButton {
    id: control

    property string codePoint: ""
    property string label: ""
    property color backgroundColor: Style.colorControl
    property color backgroundColorOverride: backgroundColor
    property int borderWidth: 0
    property bool largeMode: false
    property bool noIconPadding: false
    property string toolTipText: ""
    property bool confirm: false
    property string confirmMessage: qsTr("Are you sure?")
    property string yesText: qsTr("Yes")
    property string noText: qsTr("No")
    property color foregroundColorOverride: Style.colorForeground
    property color hoverColorOverride: Style.colorForegroundHover

    signal confirmed

    readonly property color _foreground: control.hovered || control.visualFocus
                                         ? control.hoverColorOverride : control.foregroundColorOverride

    function _activate() {
        if (!control.confirm)
            control.confirmed()
        else if (confirmPopup.opened) {
            confirmPopup.close()
            control.confirmed()
        } else {
            confirmPopup.open()
        }
    }

    implicitWidth: 40
    implicitHeight: 40
    opacity: enabled ? Style.opacityEnabled : Style.opacityDisabled
    hoverEnabled: true

    onClicked: _activate()
    Keys.onReturnPressed: control.clicked()
    Keys.onEnterPressed: control.clicked()
    // Escape cancels a question; otherwise it goes on, to close a popup around.
    Keys.onEscapePressed: event => {
        if (confirmPopup.opened)
            confirmPopup.close()
        else
            event.accepted = false
    }

    contentItem: Item {
        KvFontIcon {
            id: glyph
            x: control.noIconPadding ? 0 : 3
            y: control.noIconPadding ? 0 : 3
            width: (control.label.length > 0 && !control.largeMode ? parent.width / 3 : parent.width)
                   - (control.noIconPadding ? 0 : 6)
            height: control.label.length > 0 && control.largeMode ? width : parent.height - (control.noIconPadding ? 0 : 6)
            codePoint: control.codePoint
            color: control._foreground
            Behavior on color { ColorAnimation { duration: Style.animationDurationNormal } }
        }
        KvText {
            anchors.left: glyph.right
            anchors.leftMargin: Style.dimensionSpacing
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            visible: control.label.length > 0
            text: control.label
            color: control._foreground
            elide: Text.ElideRight
        }
    }

    background: Rectangle {
        implicitWidth: 40
        implicitHeight: 40
        color: control.backgroundColorOverride
        border.width: control.activeFocus ? Math.max(1, control.borderWidth) : control.borderWidth
        border.color: control.activeFocus ? Style.colorFocusHint : Qt.lighter(control._foreground, Style.lightnessControlBorder)
    }

    KvToolTip {
        visible: control.hovered && control.toolTipText.length > 0
        text: control.toolTipText
    }

    KvConfirmPopup {
        id: confirmPopup
        message: control.confirmMessage
        yesText: control.yesText
        noText: control.noText
        onAccepted: control.confirmed()
    }
}
