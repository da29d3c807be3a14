import QtQuick
import QtQuick.Dialogs
import Korvan 1.0
import Korvan.UIComponents 1.0
import Korvan.Helpers

// The Logger menu: pause, the default window, clearing, and the log files.
KvMenu {
    id: loggerMenu

    property var settings: null
    property var dataLoggerPresenter: null
    // Where the dialogs open: the window's overlay and the window.
    property Item dialogParent: null
    property var parentWindow: null

    readonly property alias defaultWindowDialog: defaultWindowDialog

    readonly property bool _paused: dataLoggerPresenter?.paused ?? false

    // Takes the typed window length if the logger's rule allows it.
    function setDefaultWindow(text) {
        const trimmed = String(text).trim()
        const ms = trimmed.length > 0 ? LocaleNumber.read(trimmed, "") : NaN
        if (!dataLoggerPresenter.isValidRealTimeWindowMs(ms))
            return false
        dataLoggerPresenter.defaultRealTimeWindowMs = ms
        return true
    }

    // Only a folder the user browsed to is kept, not the one a dialog starts in.
    function _logFolderChanged(dialog) {
        const folder = dialog.currentFolder.toString()
        if (settings && dialog.visible && folder.length > 0 && folder !== String(settings.custom?.logpath ?? ""))
            settings.write("logpath", folder)
    }

    title: qsTr("Logger")

    KvMenuItem {
        objectName: "pauseLogging"
        text: loggerMenu._paused ? qsTr("Resume Logging") : qsTr("Pause Logging")
        icon.name: loggerMenu._paused ? FontIcons.resume : FontIcons.pause
        onTriggered: loggerMenu.dataLoggerPresenter.paused = !loggerMenu._paused
    }
    KvMenuSeparator {}
    KvMenuItem {
        objectName: "setDefaultWindow"
        text: qsTr("Set Default Window (ms): ")
              + (loggerMenu.dataLoggerPresenter?.defaultRealTimeWindowMs ?? 0).toFixed(0)
        enabled: loggerMenu._paused
        onTriggered: defaultWindowDialog.open()
    }
    KvMenuItem {
        objectName: "clearLog"
        text: qsTr("Clear Logged Data")
        icon.name: FontIcons.delete_outline
        enabled: loggerMenu._paused
        onTriggered: loggerMenu.dataLoggerPresenter.clearDataLogger()
    }
    KvMenuSeparator {}
    KvMenuItem {
        objectName: "saveLog"
        text: qsTr("Save Log to File")
        icon.name: FontIcons.save
        enabled: loggerMenu._paused
        onTriggered: {
            loggerMenu.dataLoggerPresenter.paused = true
            saveDialog.open()
        }
    }
    KvMenuItem {
        objectName: "saveVisibleLog"
        text: qsTr("Save Visible Window to File")
        icon.name: FontIcons.book_ribbon
        enabled: loggerMenu._paused
        onTriggered: {
            loggerMenu.dataLoggerPresenter.paused = true
            saveVisibleDialog.open()
        }
    }
    KvMenuItem {
        objectName: "loadLog"
        text: qsTr("Load Log from File")
        icon.name: FontIcons.folder_open
        enabled: loggerMenu._paused
        onTriggered: loadDialog.open()
    }

    KvPopup {
        id: defaultWindowDialog
        parent: loggerMenu.dialogParent
        width: 400
        height: 150
        deferredContentItem: Component {
            Column {
                spacing: Style.dimensionSpacing

                function accept() {
                    if (loggerMenu.setDefaultWindow(windowInput.text))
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
                    text: (loggerMenu.dataLoggerPresenter?.defaultRealTimeWindowMs ?? 0).toFixed(0)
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
        parentWindow: loggerMenu.parentWindow
        title: qsTr("Save log to file")
        fileMode: FileDialog.SaveFile
        nameFilters: [qsTr("Data Log File (*.dlf)"), "*.*"]
        currentFolder: loggerMenu.settings?.custom?.logpath ?? ""
        onCurrentFolderChanged: {
            loggerMenu._logFolderChanged(saveDialog)
            if (visible)
                loadDialog.currentFolder = currentFolder
        }
        onAccepted: loggerMenu.dataLoggerPresenter.saveToFile(chosenFile)
    }
    KvFileDialog {
        id: saveVisibleDialog
        objectName: "saveVisibleLogDialog"
        parentWindow: loggerMenu.parentWindow
        title: qsTr("Save visible window to file")
        fileMode: FileDialog.SaveFile
        nameFilters: [qsTr("Data Log File (*.dlf)"), "*.*"]
        currentFolder: loggerMenu.settings?.custom?.logpath ?? ""
        onCurrentFolderChanged: {
            loggerMenu._logFolderChanged(saveVisibleDialog)
            if (visible)
                loadDialog.currentFolder = currentFolder
        }
        onAccepted: loggerMenu.dataLoggerPresenter.saveVisibleWindowToFile(chosenFile)
    }
    KvFileDialog {
        id: loadDialog
        objectName: "loadLogDialog"
        parentWindow: loggerMenu.parentWindow
        title: qsTr("Load log from file")
        fileMode: FileDialog.OpenFile
        nameFilters: [qsTr("Data Log File (*.dlf)"), "*.*"]
        currentFolder: loggerMenu.settings?.custom?.logpath ?? ""
        onCurrentFolderChanged: loggerMenu._logFolderChanged(loadDialog)
        onAccepted: loggerMenu.dataLoggerPresenter.loadFromFile(chosenFile)
    }
}
