import QtQuick
import QtQuick.Controls.Basic
import Korvan.UIComponents 1.0
import Korvan.Misc 1.0

// The saved vehicles: add, pick, delete.
SettingsPanel {
    id: view

    property var credentials: null
    property int selectedRow: -1
    readonly property alias nameInput: nameInput
    readonly property alias passwordInput: passwordInput
    readonly property alias list: list

    label: qsTr("Saved Vehicles")

    KvTextInput {
        id: nameInput
        objectName: "vehicleName"
        width: parent.width
        label: qsTr("Vehicle Name")
        labelWidth: 100
        placeholderText: qsTr("Enter vehicle name…")
    }
    KvTextInput {
        id: passwordInput
        objectName: "password"
        width: parent.width
        label: qsTr("Password")
        labelWidth: 100
        echoMode: TextInput.Password
        placeholderText: qsTr("Enter password…")
    }
    Row {
        spacing: Style.dimensionSpacing

        KvButton {
            objectName: "saveButton"
            text: qsTr("Save")
            enabled: nameInput.text.trim().length > 0
            onClicked: {
                view.credentials.add(nameInput.text.trim(), passwordInput.text)
                nameInput.text = ""
                passwordInput.text = ""
            }
        }
        KvButton {
            objectName: "deleteButton"
            text: qsTr("Delete Selected")
            enabled: view.selectedRow >= 0 && list.count > 0
            onClicked: {
                view.credentials.remove(view.selectedRow)
                view.selectedRow = -1
            }
        }
    }
    KvText {
        text: qsTr("Saved Vehicles")
        font.bold: true
    }
    ListView {
        id: list
        objectName: "vehicleList"
        width: parent.width
        height: Math.min(count * 36, 240)
        clip: true
        model: view.credentials
        ScrollBar.vertical: KvScrollBar { policy: ScrollBar.AsNeeded }

        delegate: Rectangle {
            id: row

            required property int index
            required property string name

            width: ListView.view.width
            height: 36
            color: view.selectedRow === index ? Style.colorLayer3 : "transparent"

            KvText {
                anchors.left: parent.left
                anchors.right: mask.left
                anchors.margins: 6
                anchors.verticalCenter: parent.verticalCenter
                text: row.name
                elide: Text.ElideRight
            }
            KvText {
                id: mask
                anchors.right: parent.right
                anchors.rightMargin: 6
                anchors.verticalCenter: parent.verticalCenter
                text: "••••••••"
                font.pixelSize: 11
                color: Style.colorForegroundDisabled
            }
            MouseArea {
                anchors.fill: parent
                onClicked: {
                    view.selectedRow = row.index
                    nameInput.text = view.credentials.nameAt(row.index)
                    passwordInput.text = view.credentials.passwordAt(row.index)
                }
            }
        }
    }
}
