import QtQuick
import QtQuick.Dialogs

// Chooses a firmware image.
FileDialog {
    title: qsTr("Open Software Update")
    fileMode: FileDialog.OpenFile
}
