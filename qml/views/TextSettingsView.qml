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
    ServerHostFields {
        enabled: !view._locked
        service: "chat"
        host: view.client?.textHost ?? ""
        onHostChosen: host => { if (view.client) view.client.textHost = host }
        onHostEdited: view._edited()
    }
    SavedVehicleCombo {
        width: parent.width
        enabled: !view._locked
        credentials: view.credentials
        onChosen: (name, password) => {
            view._edited()
            if (!view.client)
                return
            view.client.textUsername = name
            view.client.textPassword = password
        }
    }
    KvTextInput {
        objectName: "displayName"
        width: parent.width
        enabled: !view._locked
        label: qsTr("Display Name")
        labelWidth: 120
        text: view.client?.textDisplayName ?? ""
        onTextEdited: view._edited()
        onEditingFinished: if (view.client) view.client.textDisplayName = text
    }
    KvTextInput {
        objectName: "vehicleName"
        width: parent.width
        enabled: !view._locked
        label: qsTr("Vehicle Name")
        labelWidth: 120
        text: view.client?.textUsername ?? ""
        onTextEdited: view._edited()
        onEditingFinished: if (view.client) view.client.textUsername = text
    }
    KvTextInput {
        objectName: "password"
        width: parent.width
        enabled: !view._locked
        label: qsTr("Password")
        labelWidth: 120
        echoMode: TextInput.Password
        text: view.client?.textPassword ?? ""
        onTextEdited: view._edited()
        onEditingFinished: if (view.client) view.client.textPassword = text
    }
    KvCheckBox {
        objectName: "useSsl"
        enabled: !view._locked
        text: qsTr("Use SSL/TLS")
        labelWidth: 120
        checked: view.client?.textUseSSL ?? true
        onToggled: if (view.client) view.client.textUseSSL = checked
    }
    KvButton {
        objectName: "connectButton"
        text: view._locked ? qsTr("Disconnect") : qsTr("Connect")
        onClicked: {
            if (!view.client)
                return
            if (view.client.connected)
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
