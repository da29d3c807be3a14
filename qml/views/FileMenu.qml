import QtQuick
import Korvan.UIComponents 1.0

// The File menu: the three connections, their settings dialogs, the saved
// vehicles, the language and Exit.
KvMenu {
    id: fileMenu

    property var telemetryClient: null
    property var voiceClient: null
    property var textClient: null
    property var settings: null
    property var credentials: null
    // Where the dialogs open: the window's overlay.
    property Item dialogParent: null

    readonly property alias connectionDialog: connectionDialog
    readonly property alias voiceDialog: voiceDialog
    readonly property alias textDialog: textDialog
    readonly property alias vehiclesDialog: vehiclesDialog

    readonly property bool _telemetryConnected: telemetryClient?.connected ?? false
    readonly property bool _voiceConnected: voiceClient?.connected ?? false
    readonly property bool _chatConnected: textClient?.connected ?? false
    // An attempt under way can be cancelled, not started again.
    readonly property bool _telemetryConnecting: telemetryClient?.connecting ?? false
    readonly property bool _voiceConnecting: voiceClient?.connecting ?? false
    readonly property bool _chatConnecting: textClient?.connecting ?? false
    readonly property var _languages: [
        { name: "English", code: "en" }, { name: "日本語 (Japanese)", code: "ja" },
        { name: "Español (Spanish)", code: "es" }, { name: "中文 (Mandarin)", code: "zh" },
        { name: "Français (French)", code: "fr" }, { name: "Deutsch (German)", code: "de" },
        { name: "(Português) Portuguese", code: "pt" }, { name: "Italiano (Italian)", code: "it" },
        { name: "Russian (Русский)", code: "ru" }, { name: "Korean (한국어)", code: "ko" }
    ]

    title: qsTr("File")

    KvMenuItem {
        objectName: "connect"
        text: qsTr("Connect")
        icon.name: FontIcons.contactless
        enabled: !fileMenu._telemetryConnected && !fileMenu._telemetryConnecting
        onTriggered: fileMenu.telemetryClient.loginAndConnect()
    }
    KvMenuItem {
        objectName: "disconnect"
        text: qsTr("Disconnect")
        icon.name: FontIcons.contactless_off
        enabled: fileMenu._telemetryConnected || fileMenu._telemetryConnecting
        onTriggered: fileMenu.telemetryClient.disconnect()
    }
    KvMenuSeparator {}
    KvMenuItem {
        objectName: "connectVoice"
        text: qsTr("Connect Voice")
        icon.name: FontIcons.mic
        enabled: !fileMenu._voiceConnected && !fileMenu._voiceConnecting
        onTriggered: fileMenu.voiceClient.connectToServer()
    }
    KvMenuItem {
        objectName: "disconnectVoice"
        text: qsTr("Disconnect Voice")
        icon.name: FontIcons.mic_off
        enabled: fileMenu._voiceConnected || fileMenu._voiceConnecting
        onTriggered: fileMenu.voiceClient.disconnectFromServer()
    }
    KvMenuSeparator {}
    KvMenuItem {
        objectName: "connectChat"
        text: qsTr("Connect Text Chat")
        icon.name: FontIcons.chat
        enabled: !fileMenu._chatConnected && !fileMenu._chatConnecting
        onTriggered: fileMenu.textClient.connectToServer()
    }
    KvMenuItem {
        objectName: "disconnectChat"
        text: qsTr("Disconnect Text Chat")
        enabled: fileMenu._chatConnected || fileMenu._chatConnecting
        onTriggered: fileMenu.textClient.disconnectFromServer()
    }
    KvMenuSeparator {}
    KvMenuItem {
        text: qsTr("Connection Settings")
        icon.name: FontIcons.settings
        onTriggered: connectionDialog.open()
    }
    KvMenuItem {
        text: qsTr("Voice Settings")
        icon.name: FontIcons.mic
        onTriggered: voiceDialog.open()
    }
    KvMenuItem {
        text: qsTr("Text Chat Settings")
        icon.name: FontIcons.chat
        onTriggered: textDialog.open()
    }
    KvMenuItem {
        text: qsTr("Manage Saved Vehicles")
        icon.name: FontIcons.directions_car
        onTriggered: vehiclesDialog.open()
    }
    KvMenuSeparator {}
    KvMenu {
        id: languageMenu
        title: qsTr("Language")
        iconName: FontIcons.language

        Instantiator {
            model: fileMenu._languages
            delegate: RadioMenuItem {
                required property var modelData
                text: modelData.name
                current: (fileMenu.settings?.locale ?? "").indexOf(modelData.code) >= 0
                onChosen: fileMenu.settings.locale = modelData.code
            }
            onObjectAdded: (index, object) => languageMenu.insertItem(index, object)
            onObjectRemoved: (index, object) => languageMenu.removeItem(object)
        }
    }
    KvMenuSeparator {}
    KvMenuItem {
        text: qsTr("Exit")
        icon.name: FontIcons.close
        onTriggered: Qt.quit()
    }

    SettingsDialog {
        id: connectionDialog
        parent: fileMenu.dialogParent
        preferredWidth: 600
        preferredHeight: 280
        view: Component {
            SettingsView {
                client: fileMenu.telemetryClient
                credentials: fileMenu.credentials
            }
        }
    }
    SettingsDialog {
        id: voiceDialog
        parent: fileMenu.dialogParent
        preferredWidth: 600
        preferredHeight: 660
        view: Component {
            VoiceSettingsView {
                client: fileMenu.voiceClient
                credentials: fileMenu.credentials
                settings: fileMenu.settings
            }
        }
    }
    SettingsDialog {
        id: textDialog
        parent: fileMenu.dialogParent
        preferredWidth: 600
        preferredHeight: 760
        view: Component {
            TextSettingsView {
                client: fileMenu.textClient
                credentials: fileMenu.credentials
            }
        }
    }
    SettingsDialog {
        id: vehiclesDialog
        parent: fileMenu.dialogParent
        preferredWidth: 500
        preferredHeight: 460
        view: Component {
            CredentialsView {
                credentials: fileMenu.credentials
            }
        }
    }
}
