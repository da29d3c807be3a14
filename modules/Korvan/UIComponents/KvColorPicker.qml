import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import QtQuick.Templates as T
import ColorPicker 1.0

// The colour picker dialog: sampler, history, wheel with a hex field, and
// RGB and HSV sliders over one backend. OK adds the colour to the history.
Dialog {
    id: picker

    property alias color: backend.currentColor
    readonly property alias backend: backend
    readonly property alias wheel: wheel
    readonly property alias hexInput: hexInput
    readonly property alias history: history
    property bool _fromWheel: false

    function _hexText(c) {
        return c.toString().substring(1).toUpperCase()
    }

    title: qsTr("Color Picker")
    modal: true
    closePolicy: Popup.CloseOnEscape
    width: 400
    height: 580
    padding: 12
    anchors.centerIn: parent

    onVisibleChanged: {
        if (visible)
            wheel.color = backend.currentColor
    }

    T.Overlay.modal: Rectangle {
        color: Qt.rgba(Style.colorBackground.r, Style.colorBackground.g, Style.colorBackground.b, 0.7)
    }

    enter: Transition {
        NumberAnimation { property: "scale"; from: 0.9; to: 1; duration: 220; easing.type: Easing.OutQuint }
        NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 150; easing.type: Easing.OutCubic }
    }
    exit: Transition {
        NumberAnimation { property: "scale"; from: 1; to: 0.9; duration: 220; easing.type: Easing.OutQuint }
        NumberAnimation { property: "opacity"; from: 1; to: 0; duration: 150; easing.type: Easing.OutCubic }
    }

    background: Rectangle {
        color: Style.colorBackground
        border.width: 1
        border.color: Style.colorBorder
    }

    header: Rectangle {
        implicitHeight: titleText.implicitHeight + 24
        color: Style.colorBackgroundAlt

        KvText {
            id: titleText
            anchors.fill: parent
            anchors.margins: 12
            text: picker.title
            font.bold: true
            font.pixelSize: Style.fontSizeHeaderPx
            verticalAlignment: Text.AlignVCenter
        }
        Rectangle {
            anchors.bottom: parent.bottom
            width: parent.width
            height: 1
            color: Style.colorBorder
        }
    }

    footer: RowLayout {
        spacing: Style.dimensionSpacing

        Item {
            Layout.fillWidth: true
        }
        KvButton {
            objectName: "okButton"
            text: qsTr("OK")
            Layout.bottomMargin: 12
            onClicked: {
                ColorHistoryModel.append(backend.currentColor)
                picker.accept()
            }
        }
        KvButton {
            objectName: "cancelButton"
            text: qsTr("Cancel")
            Layout.rightMargin: 12
            Layout.bottomMargin: 12
            onClicked: picker.reject()
        }
    }

    ColorPickerBackend {
        id: backend
        onColorChanged: {
            if (!picker._fromWheel)
                wheel.color = currentColor
        }
    }

    contentItem: ColumnLayout {
        spacing: Style.dimensionSpacing

        RowLayout {
            Layout.fillWidth: true
            spacing: Style.dimensionSpacing

            ColorSampler {
                backend: backend
            }
            Rectangle {
                Layout.fillWidth: true
                Layout.preferredHeight: 50
                color: "transparent"
                border.color: Style.colorBorderAlt

                KvText {
                    x: 4
                    text: qsTr("History")
                    font.pixelSize: Style.fontSizeNotePx
                }
                ColorHistory {
                    id: history
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.bottom: parent.bottom
                    anchors.margins: 4
                    height: swatchSize
                    swatchSize: 28
                    backend: backend
                    onRightClicked: index => {
                        historyMenu.row = index
                        historyMenu.popup()
                    }
                }
                KvMenu {
                    id: historyMenu
                    property int row: -1
                    KvMenuItem {
                        text: qsTr("Delete")
                        onTriggered: ColorHistoryModel.removeRows(historyMenu.row, 1)
                    }
                    KvMenuItem {
                        text: qsTr("Clear History")
                        onTriggered: ColorHistoryModel.clear()
                    }
                }
            }
        }

        ColorWheel {
            id: wheel
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.minimumHeight: 260
            onColorChanged: {
                picker._fromWheel = true
                backend.currentColor = color
                picker._fromWheel = false
            }

            KvTextInput {
                id: hexInput
                objectName: "hexInput"
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                width: 80 + labelWidth + Style.dimensionSpacing
                label: "#"
                text: picker._hexText(backend.currentColor)
                validator: RegularExpressionValidator {
                    regularExpression: /^([0-9A-Fa-f]{6}|[0-9A-Fa-f]{8})$/
                }
                onEditingFinished: backend.currentColor = "#" + text
            }
        }

        KvTabBar {
            id: sliderTabs
            Layout.fillWidth: true
            KvTabButton {
                text: qsTr("RGB")
            }
            KvTabButton {
                text: qsTr("HSV")
            }
        }
        StackLayout {
            Layout.fillWidth: true
            Layout.preferredHeight: 4 * 32 + 3 * 4
            currentIndex: sliderTabs.currentIndex

            RGBSlider {
                objectName: "rgbSliders"
                backend: backend
            }
            HSVSlider {
                objectName: "hsvSliders"
                backend: backend
            }
        }
    }
}
