import QtQuick
import QtQuick.Controls.Basic
import Korvan.UIComponents 1.0
import Korvan.Misc 1.0
import "PttKeys.js" as PttKeys

// The voice connection, priority, push-to-talk key and playback.
SettingsPanel {
    id: view

    property var client: null
    property var credentials: null
    property var settings: null
    property bool listening: false
    property string refusal: ""
    readonly property bool _locked: view.client?.connected ?? false
    readonly property bool _pttMode: view.client?.pushToTalkMode ?? false
    readonly property int _pttKey: view.settings?.voicePttKeyCode ?? Qt.Key_F1
    readonly property alias keyBox: keyBox
    readonly property alias keyText: keyText
    readonly property alias playback: playback

    function keyName(code) {
        const name = view.client ? view.client.keyToString(code) : ""
        return name.length > 0 ? name : "Key(" + code + ")"
    }

    function toggleListening() {
        listening = !listening
        refusal = ""
        if (listening)
            keyBox.forceActiveFocus()
    }

    // A key press while listening: Escape cancels, a key that types text is
    // refused, any other becomes the push-to-talk key.
    function capture(key, text, autoRepeat) {
        if (!listening || autoRepeat)
            return
        if (key === Qt.Key_Escape) {
            listening = false
            refusal = ""
            return
        }
        if (PttKeys.typesText(key, text)) {
            refusal = qsTr("This key types text in the chat; choose another one.")
            return
        }
        refusal = ""
        if (view.settings)
            view.settings.voicePttKeyCode = key
        listening = false
    }

    // A text of a row that can be switched off; it fades with the row.
    component RowText: KvText {
        opacity: enabled ? Style.opacityEnabled : Style.opacityDisabled
    }

    label: qsTr("Voice Settings")

    KvText {
        text: qsTr("Connection Settings")
        font.pixelSize: 14
        font.bold: true
    }
    ServerLoginFields {
        enabled: !view._locked
        service: "voice"
        credentials: view.credentials
        host: view.client?.voiceHost ?? ""
        username: view.client?.voiceUsername ?? ""
        password: view.client?.voicePassword ?? ""
        useSsl: view.client?.voiceUseSSL ?? true
        onHostChosen: host => { if (view.client) view.client.voiceHost = host }
        onVehicleChosen: (name, password) => {
            if (!view.client)
                return
            view.client.voiceUsername = name
            view.client.voicePassword = password
        }
        onUsernameChosen: name => { if (view.client) view.client.voiceUsername = name }
        onPasswordChosen: password => { if (view.client) view.client.voicePassword = password }
        onSslToggled: checked => { if (view.client) view.client.voiceUseSSL = checked }
    }
    Row {
        spacing: Style.dimensionSpacing
        enabled: !view._locked

        RowText {
            width: 120
            height: Style.dimensionControlImplicitHeight
            verticalAlignment: Text.AlignVCenter
            text: qsTr("Priority:")
        }
        KvSlider {
            id: priority
            objectName: "priority"
            width: 200
            height: Style.dimensionControlImplicitHeight
            from: 0
            to: 10
            stepSize: 1
            snapMode: Slider.SnapAlways
            value: view.client?.voicePriority ?? 5
            onMoved: if (view.client) view.client.voicePriority = Math.round(value)
        }
        RowText {
            height: Style.dimensionControlImplicitHeight
            verticalAlignment: Text.AlignVCenter
            text: String(Math.round(priority.value))
        }
        RowText {
            height: Style.dimensionControlImplicitHeight
            verticalAlignment: Text.AlignVCenter
            text: qsTr("(0=highest, 10=lowest)")
            font.pixelSize: 11
            color: Style.colorForegroundDisabled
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
    KvText {
        text: view.client?.statusMessage ?? ""
        font.italic: true
        color: view._locked ? Style.colorGood : Style.colorForeground
    }

    KvText {
        text: qsTr("Push-to-Talk (PTT)")
        font.pixelSize: 14
        font.bold: true
    }
    KvCheckBox {
        id: pttMode
        objectName: "pttMode"
        enabled: !view._locked
        text: qsTr("Enable Push-to-Talk")
        checked: view._pttMode
        onToggled: if (view.client) view.client.pushToTalkMode = checked
    }
    Row {
        objectName: "pttKeyRow"
        spacing: Style.dimensionSpacing
        enabled: pttMode.checked && pttMode.enabled
        // A key cannot be captured while the row is off.
        onEnabledChanged: if (!enabled) view.listening = false

        RowText {
            width: 120
            height: 32
            verticalAlignment: Text.AlignVCenter
            text: qsTr("PTT Key:")
        }
        Rectangle {
            id: keyBox
            objectName: "pttKeyBox"
            width: 150
            height: 32
            opacity: enabled ? Style.opacityEnabled : Style.opacityDisabled
            color: Style.colorControl
            border.width: 1
            border.color: keyBox.activeFocus ? Style.colorPrimary : Style.colorBorder

            KvText {
                id: keyText
                anchors.centerIn: parent
                text: view.listening ? qsTr("Press key...") : view.keyName(view._pttKey)
                color: view.listening ? Style.colorWarning : Style.colorForeground
            }
            MouseArea {
                anchors.fill: parent
                onClicked: view.toggleListening()
            }
            Keys.onPressed: event => {
                if (!view.listening)
                    return
                view.capture(event.key, event.text, event.isAutoRepeat)
                event.accepted = true
            }
        }
        KvButton {
            objectName: "pttRebind"
            text: view.listening ? qsTr("Cancel") : qsTr("Rebind")
            onClicked: view.toggleListening()
        }
    }
    KvText {
        objectName: "pttRefusal"
        width: parent.width
        visible: view.refusal.length > 0
        text: view.refusal
        color: Style.colorWarning
        font.pixelSize: 11
        wrapMode: Text.Wrap
    }

    KvText {
        text: qsTr("Audio Settings")
        font.pixelSize: 14
        font.bold: true
    }
    KvCheckBox {
        id: playback
        objectName: "playback"
        text: qsTr("Enable Audio Playback")
        checked: {
            const stored = view.settings?.custom?.voicePlaybackEnabled
            return stored === undefined || (stored !== false && stored !== "false")
        }
        onToggled: {
            if (view.settings)
                view.settings.write("voicePlaybackEnabled", checked)
            if (!view.client)
                return
            if (checked && view.client.connected)
                view.client.startAudioPlayback()
            else
                view.client.stopAudioPlayback()
        }
    }

    KvText {
        text: qsTr("Voice Activity Detection")
        font.pixelSize: 14
        font.bold: true
    }
    Row {
        spacing: Style.dimensionSpacing

        KvText {
            width: 120
            text: qsTr("Status:")
        }
        KvText {
            objectName: "activity"
            readonly property bool active: view.client?.voiceActivityDetected ?? false
            text: view._pttMode ? (active ? qsTr("PTT Active") : qsTr("PTT Inactive"))
                                : (active ? qsTr("Voice Detected") : qsTr("Silent"))
            font.bold: true
            color: active ? Style.colorGood : Style.colorForegroundDisabled
        }
    }
}
