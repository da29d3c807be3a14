import QtQuick
import Korvan.UIComponents 1.0
import Korvan.Misc 1.0

// The telemetry connection: server, vehicle, password, SSL, connect.
SettingsPanel {
    id: view

    property var client: null
    property var credentials: null

    label: qsTr("Connection Settings")

    ServerHostFields {
        service: "telemetry"
        host: view.client?.host ?? ""
        onHostChosen: host => { if (view.client) view.client.host = host }
    }
    SavedVehicleCombo {
        width: parent.width
        credentials: view.credentials
        onChosen: (name, password) => {
            if (!view.client)
                return
            view.client.username = name
            view.client.password = password
        }
    }
    KvTextInput {
        objectName: "vehicleName"
        width: parent.width
        label: qsTr("Vehicle Name")
        labelWidth: 120
        text: view.client?.username ?? ""
        onEditingFinished: if (view.client) view.client.username = text
    }
    KvTextInput {
        objectName: "password"
        width: parent.width
        label: qsTr("Password")
        labelWidth: 120
        echoMode: TextInput.Password
        text: view.client?.password ?? ""
        onEditingFinished: if (view.client) view.client.password = text
    }
    KvCheckBox {
        objectName: "useSsl"
        text: qsTr("Use SSL")
        labelWidth: 120
        checked: view.client?.useSSL ?? false
        onToggled: if (view.client) view.client.useSSL = checked
    }
    KvButton {
        objectName: "connectButton"
        text: view.client?.connected ? qsTr("Disconnect") : qsTr("Connect")
        onClicked: {
            if (!view.client)
                return
            if (view.client.connected)
                view.client.disconnect()
            else
                view.client.loginAndConnect()
        }
    }
}
