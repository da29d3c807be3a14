import QtQuick
import QtQuick.Dialogs

// Chooses the folder that log files are saved to.
FolderDialog {
    title: qsTr("Choose Log Folder")
}
