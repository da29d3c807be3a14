import QtQuick.Dialogs
import Korvan 1.0

// Reads the configuration part at path from a file the user chooses.
ConfigFileButton {
    fileMode: FileDialog.OpenFile
    command: ConfigurationCommand.FileLoad
}
