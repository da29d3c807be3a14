import QtQuick
import Korvan.UIComponents 1.0
import "ServerPresets.js" as ServerPresets

// "Server" (the regional presets and "Custom") and "Host" of one service.
Column {
    id: fields

    // "telemetry", "chat" or "voice".
    property string service: "telemetry"
    property string host: ""
    property int labelWidth: 120
    readonly property bool custom: server.currentIndex === ServerPresets.regions.length
    readonly property alias serverBox: server
    readonly property alias hostInput: hostInput

    signal hostChosen(string host)
    signal hostEdited

    width: parent ? parent.width : implicitWidth
    spacing: Style.dimensionSpacing

    KvComboBox {
        id: server
        objectName: "serverCombo"
        width: parent.width
        label: qsTr("Server")
        labelWidth: fields.labelWidth
        model: ServerPresets.regions.map(region => qsTr(region.name)).concat([qsTr("Custom")])
        Component.onCompleted: currentIndex = ServerPresets.indexOfHost(fields.service, fields.host)
        onActivated: index => {
            if (index < ServerPresets.regions.length) {
                fields.hostChosen(ServerPresets.regions[index][fields.service])
                fields.hostEdited()
            }
        }
    }
    KvTextInput {
        id: hostInput
        objectName: "hostInput"
        width: parent.width
        label: qsTr("Host")
        labelWidth: fields.labelWidth
        text: fields.host
        enabled: fields.custom
        onTextEdited: fields.hostEdited()
        onEditingFinished: fields.hostChosen(text)
    }
}
