import QtQuick
import QtQuick.Dialogs

// Chooses where to save a display configuration file.
FileDialog {
    title: qsTr("Save Configuration")
    fileMode: FileDialog.SaveFile
    defaultSuffix: "kvdconfig"
    nameFilters: [qsTr("Display Configuration (*.kvdconfig)")]
}
