import QtQuick
import Korvan.UIComponents 1.0

// The login of one service: server and host, saved vehicles, vehicle name,
// password and SSL. A view's own fields go between the saved vehicles and the
// vehicle name.
Column {
    id: fields

    // "telemetry", "chat" or "voice".
    property string service: "telemetry"
    property var credentials: null
    property string host: ""
    property string username: ""
    property string password: ""
    property bool useSsl: false
    property string sslText: qsTr("Use SSL/TLS")
    property int labelWidth: 120
    default property alias extraFields: extra.data

    signal hostChosen(string host)
    signal vehicleChosen(string name, string password)
    signal usernameChosen(string name)
    signal passwordChosen(string password)
    signal sslToggled(bool checked)
    // A field was typed into or a server or saved vehicle picked.
    signal edited

    width: parent ? parent.width : implicitWidth
    spacing: Style.dimensionSpacing

    ServerHostFields {
        service: fields.service
        host: fields.host
        labelWidth: fields.labelWidth
        onHostChosen: host => fields.hostChosen(host)
        onHostEdited: fields.edited()
    }
    SavedVehicleCombo {
        width: parent.width
        labelWidth: fields.labelWidth
        credentials: fields.credentials
        onChosen: (name, password) => {
            fields.edited()
            fields.vehicleChosen(name, password)
        }
    }
    Column {
        id: extra
        width: parent.width
        spacing: Style.dimensionSpacing
    }
    KvTextInput {
        objectName: "vehicleName"
        width: parent.width
        label: qsTr("Vehicle Name")
        labelWidth: fields.labelWidth
        text: fields.username
        onTextEdited: fields.edited()
        onEditingFinished: fields.usernameChosen(text)
    }
    KvTextInput {
        objectName: "password"
        width: parent.width
        label: qsTr("Password")
        labelWidth: fields.labelWidth
        echoMode: TextInput.Password
        text: fields.password
        onTextEdited: fields.edited()
        onEditingFinished: fields.passwordChosen(text)
    }
    KvCheckBox {
        objectName: "useSsl"
        text: fields.sslText
        labelWidth: fields.labelWidth
        checked: fields.useSsl
        onToggled: fields.sslToggled(checked)
    }
}
