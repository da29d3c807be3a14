import QtQuick
import QtQuick.Dialogs
import Qt.labs.platform as Platform
import Korvan 1.0
import Korvan.UIComponents 1.0

// Saves or loads the configuration part at path through a file dialog.
KvButton {
    id: button

    property var nameFilters: []
    property url currentFolder: Platform.StandardPaths.writableLocation(Platform.StandardPaths.DocumentsLocation)
    property string path: ""
    property int configType: ConfigurationPresenter.Function
    property var acceptedHook: null
    property int fileMode: FileDialog.SaveFile
    property int command: ConfigurationCommand.FileSave

    onClicked: {
        dialog.selectedNameFilter.index = 0
        dialog.open()
    }

    KvFileDialog {
        id: dialog
        parentWindow: button.Window.window
        title: button.text
        fileMode: button.fileMode
        nameFilters: button.nameFilters
        currentFolder: button.currentFolder
        onAccepted: {
            if (button.acceptedHook)
                button.acceptedHook(chosenFile)
            else
                config.modify(null, button.command, button.path, chosenFile, button.configType)
        }
    }
}
