import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Dialogs
import Korvan.UIComponents 1.0
import "WindowSettings.js" as WindowSettings

// The File, Logger and View menus with the dialogs they open.
Item {
    id: mainMenu

    property var telemetryClient: null
    property var voiceClient: null
    property var textClient: null
    property var settings: null
    property var credentials: null
    property var dataLoggerPresenter: null
    property int windowIndex: 0
    // This window's page layout, as PageArea shows it.
    property string windowType: ""

    readonly property alias menuBar: menuBar
    readonly property alias fileMenu: fileMenu
    readonly property alias loggerMenu: loggerMenu
    readonly property alias viewMenu: viewMenu
    readonly property alias connectionDialog: connectionDialog
    readonly property alias voiceDialog: voiceDialog
    readonly property alias textDialog: textDialog
    readonly property alias vehiclesDialog: vehiclesDialog
    readonly property alias defaultWindowDialog: defaultWindowDialog

    readonly property bool _telemetryConnected: telemetryClient?.connected ?? false
    readonly property bool _voiceConnected: voiceClient?.connected ?? false
    readonly property bool _chatConnected: textClient?.connected ?? false
    readonly property bool _paused: dataLoggerPresenter?.paused ?? false
    readonly property var _languages: [
        { name: "English", code: "en" }, { name: "日本語 (Japanese)", code: "ja" },
        { name: "Español (Spanish)", code: "es" }, { name: "中文 (Mandarin)", code: "zh" },
        { name: "Français (French)", code: "fr" }, { name: "Deutsch (German)", code: "de" },
        { name: "(Português) Portuguese", code: "pt" }, { name: "Italiano (Italian)", code: "it" },
        { name: "Russian (Русский)", code: "ru" }, { name: "Korean (한국어)", code: "ko" }
    ]
    readonly property var _windowTypes: [
        { name: qsTr("Grid"), value: "grid" }, { name: qsTr("Plots"), value: "plots" },
        { name: qsTr("Track"), value: "track" }, { name: qsTr("Track + Grid"), value: "track+grid" },
        { name: qsTr("Plot + Grid"), value: "plot+grid" }, { name: qsTr("Plot + Plot"), value: "plot+plot" }
    ]

    signal chatRequested

    // The two track sources exclude each other: the other is cleared first.
    function chooseTrackFile(url) {
        settings.gpxFilePath = ""
        settings.trackMapGeoJsonFilePath = url.toString()
    }

    function chooseGpxFile(url) {
        settings.trackMapGeoJsonFilePath = ""
        settings.gpxFilePath = url.toString()
    }

    // A window length is a number above 0 and at most 2147483647 ms (the
    // widest window the presenter follows).
    function setDefaultWindow(text) {
        const trimmed = String(text).trim()
        const ms = trimmed.length > 0 ? Number(trimmed) : NaN
        if (!(ms > 0 && ms <= 2147483647))
            return false
        dataLoggerPresenter.defaultRealTimeWindowMs = ms
        return true
    }

    function _folderOf(path) {
        const text = String(path)
        const slash = text.lastIndexOf("/")
        return slash > 0 ? text.substring(0, slash) : ""
    }

    // Only a folder the user browsed to is kept, not the one a dialog starts in.
    function _logFolderChanged(dialog) {
        const folder = dialog.currentFolder.toString()
        if (settings && dialog.visible && folder.length > 0 && folder !== String(settings.custom?.logpath ?? ""))
            settings.write("logpath", folder)
    }

    implicitHeight: menuBar.implicitHeight

    KvMenuBar {
        id: menuBar
        anchors.fill: parent

        KvMenu {
            id: fileMenu
            title: qsTr("File")

            KvMenuItem {
                objectName: "connect"
                text: qsTr("Connect")
                icon.name: FontIcons.contactless
                enabled: !mainMenu._telemetryConnected
                onTriggered: mainMenu.telemetryClient.loginAndConnect()
            }
            KvMenuItem {
                objectName: "disconnect"
                text: qsTr("Disconnect")
                icon.name: FontIcons.contactless_off
                enabled: mainMenu._telemetryConnected
                onTriggered: mainMenu.telemetryClient.disconnect()
            }
            KvMenuSeparator {}
            KvMenuItem {
                objectName: "connectVoice"
                text: qsTr("Connect Voice")
                icon.name: FontIcons.mic
                enabled: !mainMenu._voiceConnected
                onTriggered: mainMenu.voiceClient.connectToServer()
            }
            KvMenuItem {
                objectName: "disconnectVoice"
                text: qsTr("Disconnect Voice")
                icon.name: FontIcons.mic_off
                enabled: mainMenu._voiceConnected
                onTriggered: mainMenu.voiceClient.disconnectFromServer()
            }
            KvMenuSeparator {}
            KvMenuItem {
                objectName: "connectChat"
                text: qsTr("Connect Text Chat")
                icon.name: FontIcons.chat
                enabled: !mainMenu._chatConnected
                onTriggered: mainMenu.textClient.connectToServer()
            }
            KvMenuItem {
                objectName: "disconnectChat"
                text: qsTr("Disconnect Text Chat")
                enabled: mainMenu._chatConnected
                onTriggered: mainMenu.textClient.disconnectFromServer()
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
                    model: mainMenu._languages
                    delegate: RadioMenuItem {
                        required property var modelData
                        text: modelData.name
                        current: (mainMenu.settings?.locale ?? "").indexOf(modelData.code) >= 0
                        onChosen: mainMenu.settings.locale = modelData.code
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
        }

        KvMenu {
            id: loggerMenu
            title: qsTr("Logger")

            KvMenuItem {
                objectName: "pauseLogging"
                text: mainMenu._paused ? qsTr("Resume Logging") : qsTr("Pause Logging")
                icon.name: mainMenu._paused ? FontIcons.resume : FontIcons.pause
                onTriggered: mainMenu.dataLoggerPresenter.paused = !mainMenu._paused
            }
            KvMenuSeparator {}
            KvMenuItem {
                objectName: "setDefaultWindow"
                text: qsTr("Set Default Window (ms): ")
                      + (mainMenu.dataLoggerPresenter?.defaultRealTimeWindowMs ?? 0).toFixed(0)
                enabled: mainMenu._paused
                onTriggered: defaultWindowDialog.open()
            }
            KvMenuItem {
                objectName: "clearLog"
                text: qsTr("Clear Logged Data")
                icon.name: FontIcons.delete_outline
                enabled: mainMenu._paused
                onTriggered: mainMenu.dataLoggerPresenter.clearDataLogger()
            }
            KvMenuSeparator {}
            KvMenuItem {
                objectName: "saveLog"
                text: qsTr("Save Log to File")
                icon.name: FontIcons.save
                enabled: mainMenu._paused
                onTriggered: {
                    mainMenu.dataLoggerPresenter.paused = true
                    saveDialog.open()
                }
            }
            KvMenuItem {
                objectName: "saveVisibleLog"
                text: qsTr("Save Visible Window to File")
                icon.name: FontIcons.book_ribbon
                enabled: mainMenu._paused
                onTriggered: {
                    mainMenu.dataLoggerPresenter.paused = true
                    saveVisibleDialog.open()
                }
            }
            KvMenuItem {
                objectName: "loadLog"
                text: qsTr("Load Log from File")
                icon.name: FontIcons.folder_open
                enabled: mainMenu._paused
                onTriggered: loadDialog.open()
            }
        }

        KvMenu {
            id: viewMenu
            title: qsTr("View")

            KvMenuItem {
                objectName: "showChat"
                text: qsTr("Show Chat Console")
                icon.name: FontIcons.chat_add_on
                onTriggered: mainMenu.chatRequested()
            }
            KvMenuSeparator {}
            KvMenu {
                id: windowCountMenu
                title: qsTr("Window Count")

                Instantiator {
                    model: 4
                    delegate: RadioMenuItem {
                        required property int index
                        text: String(index + 1)
                        current: (mainMenu.settings?.windowCount ?? 0) === index + 1
                        onChosen: mainMenu.settings.windowCount = index + 1
                    }
                    onObjectAdded: (index, object) => windowCountMenu.insertItem(index, object)
                    onObjectRemoved: (index, object) => windowCountMenu.removeItem(object)
                }
            }
            KvMenu {
                id: typeMenu
                title: qsTr("Type")

                Instantiator {
                    model: mainMenu._windowTypes
                    delegate: RadioMenuItem {
                        required property var modelData
                        text: modelData.name
                        current: mainMenu.windowType === modelData.value
                        onChosen: WindowSettings.setWindowType(mainMenu.settings, mainMenu.windowIndex, modelData.value)
                    }
                    onObjectAdded: (index, object) => typeMenu.insertItem(index, object)
                    onObjectRemoved: (index, object) => typeMenu.removeItem(object)
                }
            }
            KvMenuItem {
                text: qsTr("Set Track File")
                icon.name: FontIcons.laps
                onTriggered: trackDialog.open()
            }
            KvMenuItem {
                text: qsTr("Set GPX File")
                icon.name: FontIcons.route
                onTriggered: gpxDialog.open()
            }
            KvMenuItem {
                objectName: "connectWaypoints"
                text: qsTr("Connect Waypoints")
                icon.name: FontIcons.route
                checkable: true
                checked: mainMenu.settings?.connectGpxWaypoints ?? false
                onToggled: mainMenu.settings.connectGpxWaypoints = checked
            }
        }
    }

    SettingsDialog {
        id: connectionDialog
        preferredWidth: 600
        preferredHeight: 280
        view: Component {
            SettingsView {
                client: mainMenu.telemetryClient
                credentials: mainMenu.credentials
            }
        }
    }
    SettingsDialog {
        id: voiceDialog
        preferredWidth: 600
        preferredHeight: 660
        view: Component {
            VoiceSettingsView {
                client: mainMenu.voiceClient
                credentials: mainMenu.credentials
                settings: mainMenu.settings
            }
        }
    }
    SettingsDialog {
        id: textDialog
        preferredWidth: 600
        preferredHeight: 760
        view: Component {
            TextSettingsView {
                client: mainMenu.textClient
                credentials: mainMenu.credentials
            }
        }
    }
    SettingsDialog {
        id: vehiclesDialog
        preferredWidth: 500
        preferredHeight: 460
        view: Component {
            CredentialsView {
                credentials: mainMenu.credentials
            }
        }
    }

    KvPopup {
        id: defaultWindowDialog
        width: 400
        height: 150
        deferredContentItem: Component {
            Column {
                spacing: Style.dimensionSpacing

                function accept() {
                    if (mainMenu.setDefaultWindow(windowInput.text))
                        defaultWindowDialog.close()
                    else
                        windowInput.externalError = true
                }

                KvText {
                    text: qsTr("Set Default Window (ms)")
                    font.bold: true
                }
                KvTextInput {
                    id: windowInput
                    objectName: "defaultWindowInput"
                    width: parent.width
                    label: qsTr("Window Duration (ms)")
                    text: (mainMenu.dataLoggerPresenter?.defaultRealTimeWindowMs ?? 0).toFixed(0)
                    focus: true
                    onTextEdited: externalError = false
                    onAccepted: parent.accept()
                }
                Row {
                    spacing: Style.dimensionSpacing
                    KvButton {
                        objectName: "defaultWindowOk"
                        text: qsTr("OK")
                        onClicked: parent.parent.accept()
                    }
                    KvButton {
                        text: qsTr("Cancel")
                        onClicked: defaultWindowDialog.close()
                    }
                }
            }
        }
    }

    KvFileDialog {
        id: saveDialog
        objectName: "saveLogDialog"
        parentWindow: mainMenu.Window.window
        title: qsTr("Save log to file")
        fileMode: FileDialog.SaveFile
        nameFilters: [qsTr("Data Log File (*.dlf)"), "*.*"]
        currentFolder: mainMenu.settings?.custom?.logpath ?? ""
        onCurrentFolderChanged: {
            mainMenu._logFolderChanged(saveDialog)
            if (visible)
                loadDialog.currentFolder = currentFolder
        }
        onAccepted: mainMenu.dataLoggerPresenter.saveToFile(chosenFile)
    }
    KvFileDialog {
        id: saveVisibleDialog
        objectName: "saveVisibleLogDialog"
        parentWindow: mainMenu.Window.window
        title: qsTr("Save visible window to file")
        fileMode: FileDialog.SaveFile
        nameFilters: [qsTr("Data Log File (*.dlf)"), "*.*"]
        currentFolder: mainMenu.settings?.custom?.logpath ?? ""
        onCurrentFolderChanged: {
            mainMenu._logFolderChanged(saveVisibleDialog)
            if (visible)
                loadDialog.currentFolder = currentFolder
        }
        onAccepted: mainMenu.dataLoggerPresenter.saveVisibleWindowToFile(chosenFile)
    }
    KvFileDialog {
        id: loadDialog
        objectName: "loadLogDialog"
        parentWindow: mainMenu.Window.window
        title: qsTr("Load log from file")
        fileMode: FileDialog.OpenFile
        nameFilters: [qsTr("Data Log File (*.dlf)"), "*.*"]
        currentFolder: mainMenu.settings?.custom?.logpath ?? ""
        onCurrentFolderChanged: mainMenu._logFolderChanged(loadDialog)
        onAccepted: mainMenu.dataLoggerPresenter.loadFromFile(chosenFile)
    }
    KvFileDialog {
        id: trackDialog
        objectName: "trackFileDialog"
        parentWindow: mainMenu.Window.window
        title: qsTr("Choose a track map GeoJSON file")
        nameFilters: [qsTr("GeoJSON files (*.geojson)"), qsTr("All files (*)")]
        currentFolder: mainMenu._folderOf(mainMenu.settings?.trackMapGeoJsonFilePath ?? "")
        onAccepted: mainMenu.chooseTrackFile(chosenFile)
    }
    KvFileDialog {
        id: gpxDialog
        objectName: "gpxFileDialog"
        parentWindow: mainMenu.Window.window
        title: qsTr("Choose a GPX file")
        nameFilters: [qsTr("GPX files (*.gpx)"), qsTr("All files (*)")]
        onAccepted: mainMenu.chooseGpxFile(chosenFile)
    }
}
