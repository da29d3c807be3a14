import QtQuick
import Korvan.UIComponents 1.0

// "Saved Vehicles": picking a row hands on its name and password.
KvComboBox {
    id: combo

    property var credentials: null

    signal chosen(string name, string password)

    objectName: "savedVehicles"
    label: qsTr("Saved Vehicles")
    labelWidth: 120
    model: credentials
    textRole: "name"
    currentIndex: -1
    onActivated: index => combo.chosen(credentials.nameAt(index), credentials.passwordAt(index))
}
