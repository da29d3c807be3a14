import QtQuick.Dialogs
import Korvan 1.0

// Writes the configuration part at path to a file the user chooses.
ConfigFileButton {
    fileMode: FileDialog.SaveFile
    command: ConfigurationCommand.FileSave
}
