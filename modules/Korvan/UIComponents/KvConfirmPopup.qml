import QtQuick
import QtQuick.Controls.Basic

Popup {
    id: popup

    property string message: qsTr("Are you sure?")
    property string yesText: qsTr("Yes")
    property string noText: qsTr("No")

    signal accepted
    signal rejected

    anchors.centerIn: parent
    modal: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    padding: 10

    contentItem: Column {
        spacing: Style.dimensionSpacing * 2

        KvText {
            anchors.horizontalCenter: parent.horizontalCenter
            text: popup.message
        }
        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: Style.dimensionSpacing

            KvButton {
                text: popup.yesText
                focusPolicy: Qt.NoFocus
                onClicked: {
                    popup.accepted()
                    popup.close()
                }
            }
            KvButton {
                text: popup.noText
                focusPolicy: Qt.NoFocus
                onClicked: {
                    popup.rejected()
                    popup.close()
                }
            }
        }
    }

    background: Rectangle {
        color: Style.colorBackground
        border.color: Style.colorBorder
    }
}
