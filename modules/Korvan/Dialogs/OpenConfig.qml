import QtQuick
import QtQuick.Dialogs

// Chooses a display configuration file to open.
FileDialog {
    title: qsTr("Open Configuration")
    fileMode: FileDialog.OpenFile
    nameFilters: [qsTr("Display Configuration (*.kvdconfig)")]
}
