import QtQuick
import Korvan.UIComponents 1.0
import Korvan.Misc 1.0

// The telemetry connection: server, vehicle, password, SSL, connect.
SettingsPanel {
    id: view

    property var client: null
    property var credentials: null

    label: qsTr("Connection Settings")

    ServerLoginFields {
        service: "telemetry"
        credentials: view.credentials
        host: view.client?.host ?? ""
        username: view.client?.username ?? ""
        password: view.client?.password ?? ""
        useSsl: view.client?.useSSL ?? false
        sslText: qsTr("Use SSL")
        onHostChosen: host => { if (view.client) view.client.host = host }
        onVehicleChosen: (name, password) => {
            if (!view.client)
                return
            view.client.username = name
            view.client.password = password
        }
        onUsernameChosen: name => { if (view.client) view.client.username = name }
        onPasswordChosen: password => { if (view.client) view.client.password = password }
        onSslToggled: checked => { if (view.client) view.client.useSSL = checked }
    }
    KvButton {
        objectName: "connectButton"
        text: view.client?.connected || view.client?.connecting ? qsTr("Disconnect") : qsTr("Connect")
        onClicked: {
            if (!view.client)
                return
            if (view.client.connected || view.client.connecting)
                view.client.disconnect()
            else
                view.client.loginAndConnect()
        }
    }
}
