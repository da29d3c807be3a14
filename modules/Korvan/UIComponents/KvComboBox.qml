import QtQuick
import QtQuick.Controls.Basic

ComboBox {
    id: control

    property string label: ""
    property int labelWidth: Math.ceil(labelText.implicitWidth)
    property bool roundedEdges: true
    property bool editableString: false
    property string stringValue: ""

    signal stringValueFinishedEditing(string text)

    readonly property color _foreground: control.hovered || control.activeFocus ? Style.colorForegroundHover
                                                                               : Style.colorForeground
    readonly property int _fieldX: label.length > 0 ? labelWidth + Style.dimensionSpacing : 0
    readonly property real _screenHeight: Screen.height

    implicitWidth: _fieldX + Style.dimensionControlImplicitWidth
    implicitHeight: Style.dimensionControlImplicitHeight
    opacity: enabled ? Style.opacityEnabled : Style.opacityDisabled
    leftPadding: _fieldX + Style.dimensionPadding * 2
    editable: editableString

    Keys.onReturnPressed: control.popup.open()
    Keys.onEnterPressed: control.popup.open()
    Keys.onSpacePressed: control.popup.open()

    KvText {
        id: labelText
        width: control.labelWidth
        height: control.height
        visible: control.label.length > 0
        text: control.label
        color: control._foreground
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }

    indicator: KvTriangle {
        x: control.width - width - Style.dimensionPadding * 2
        y: (control.height - height) / 2
        width: 12
        height: 8
        color: control._foreground
    }

    contentItem: TextInput {
        text: control.editableString ? control.stringValue : control.displayText
        font: control.font
        color: control._foreground
        readOnly: !control.editableString
        enabled: control.editableString
        clip: true
        verticalAlignment: Text.AlignVCenter
        selectByMouse: true
        onEditingFinished: {
            if (!control.editableString)
                return
            control.stringValue = text
            control.stringValueFinishedEditing(text)
        }
    }

    background: Rectangle {
        x: control._fieldX
        width: control.width - x
        implicitWidth: Style.dimensionControlImplicitWidth
        implicitHeight: Style.dimensionControlImplicitHeight
        color: Style.colorControl
        radius: control.roundedEdges ? 3 : 0
        border.width: Style.dimensionControlBorderWidth
        border.color: control.activeFocus ? Style.colorPrimary : Qt.lighter(control._foreground, Style.lightnessControlBorder)
    }

    delegate: ItemDelegate {
        id: entry

        required property int index
        required property var model

        readonly property string _text: control.textRole.length > 0
                                        ? (entry.model[control.textRole] ?? "") : (entry.model.modelData ?? "")

        width: ListView.view ? ListView.view.width : implicitWidth
        height: Style.dimensionControlImplicitHeight
        highlighted: control.highlightedIndex === index

        contentItem: KvText {
            id: entryText
            text: entry._text
            font: control.font
            elide: Text.ElideRight
            verticalAlignment: Text.AlignVCenter
        }
        background: Rectangle {
            color: entry.highlighted ? Style.colorControlHover : Style.colorControl
        }
        KvToolTip {
            visible: entry.hovered && entryText.truncated
            delay: 500
            text: entry._text
        }
    }

    popup: Popup {
        y: control.height
        x: control._fieldX
        width: control.width - control._fieldX
        height: Math.min(contentItem.implicitHeight + 2,
                         control._screenHeight / 2)
        padding: 1

        contentItem: ListView {
            clip: true
            implicitHeight: contentHeight
            model: control.popup.visible ? control.delegateModel : null
            currentIndex: control.highlightedIndex
            ScrollBar.vertical: KvScrollBar {}
        }

        background: Rectangle {
            color: Style.colorControl
            border.color: Style.colorBorder
        }
    }
}
