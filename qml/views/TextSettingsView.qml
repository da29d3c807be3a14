import QtQuick
import Korvan.UIComponents 1.0
import Korvan.Misc 1.0

// The text chat connection; a refused login shows until a field is edited.
SettingsPanel {
    id: view

    property var client: null
    property var credentials: null
    readonly property bool _locked: view.client?.connected ?? false
    readonly property alias errorLine: errorText

    function _edited() {
        errorText.visible = false
    }

    label: qsTr("Text Chat Settings")

    KvText {
        text: qsTr("Connection Settings")
        font.pixelSize: 14
        font.bold: true
    }
    KvText {
        id: errorText
        objectName: "loginError"
        width: parent.width
        visible: false
        color: Style.colorError
        wrapMode: Text.Wrap
    }
    ServerLoginFields {
        enabled: !view._locked
        service: "chat"
        credentials: view.credentials
        host: view.client?.textHost ?? ""
        username: view.client?.textUsername ?? ""
        password: view.client?.textPassword ?? ""
        useSsl: view.client?.textUseSSL ?? true
        onEdited: view._edited()
        onHostChosen: host => { if (view.client) view.client.textHost = host }
        onVehicleChosen: (name, password) => {
            if (!view.client)
                return
            view.client.textUsername = name
            view.client.textPassword = password
        }
        onUsernameChosen: name => { if (view.client) view.client.textUsername = name }
        onPasswordChosen: password => { if (view.client) view.client.textPassword = password }
        onSslToggled: checked => { if (view.client) view.client.textUseSSL = checked }

        KvTextInput {
            objectName: "displayName"
            width: parent.width
            label: qsTr("Display Name")
            labelWidth: 120
            text: view.client?.textDisplayName ?? ""
            onTextEdited: view._edited()
            onEditingFinished: if (view.client) view.client.textDisplayName = text
        }
    }
    KvButton {
        objectName: "connectButton"
        text: view._locked || (view.client?.connecting ?? false) ? qsTr("Disconnect") : qsTr("Connect")
        onClicked: {
            if (!view.client)
                return
            if (view.client.connected || view.client.connecting)
                view.client.disconnectFromServer()
            else
                view.client.connectToServer()
        }
    }

    Connections {
        target: view.client
        ignoreUnknownSignals: true
        function onLoginError(errorMessage) {
            errorText.text = errorMessage
            errorText.visible = true
        }
    }
}
