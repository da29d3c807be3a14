import QtQuick
import QtQuick.Templates as T
import Korvan.UIComponents 1.0

// The menu bar of a window: the File, Logger and View menus.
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
    readonly property alias connectionDialog: fileMenu.connectionDialog
    readonly property alias voiceDialog: fileMenu.voiceDialog
    readonly property alias textDialog: fileMenu.textDialog
    readonly property alias vehiclesDialog: fileMenu.vehiclesDialog
    readonly property alias defaultWindowDialog: loggerMenu.defaultWindowDialog

    // The window's overlay, where the menus' dialogs open.
    readonly property Item _overlay: T.Overlay.overlay

    signal chatRequested

    function chooseTrackFile(url) {
        viewMenu.chooseTrackFile(url)
    }

    function chooseGpxFile(url) {
        viewMenu.chooseGpxFile(url)
    }

    function setDefaultWindow(text) {
        return loggerMenu.setDefaultWindow(text)
    }

    implicitHeight: menuBar.implicitHeight

    KvMenuBar {
        id: menuBar
        anchors.fill: parent

        FileMenu {
            id: fileMenu
            telemetryClient: mainMenu.telemetryClient
            voiceClient: mainMenu.voiceClient
            textClient: mainMenu.textClient
            settings: mainMenu.settings
            credentials: mainMenu.credentials
            dialogParent: mainMenu._overlay
        }
        LoggerMenu {
            id: loggerMenu
            settings: mainMenu.settings
            dataLoggerPresenter: mainMenu.dataLoggerPresenter
            dialogParent: mainMenu._overlay
            parentWindow: mainMenu.Window.window
        }
        ViewMenu {
            id: viewMenu
            settings: mainMenu.settings
            windowIndex: mainMenu.windowIndex
            windowType: mainMenu.windowType
            parentWindow: mainMenu.Window.window
            onChatRequested: mainMenu.chatRequested()
        }
    }
}
