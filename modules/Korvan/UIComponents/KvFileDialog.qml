import QtQuick
import QtQuick.Dialogs

// A file dialog that opens in the window given as parentWindow (bind it to
// the Window.window of the item that holds the dialog): the window Qt looks
// for itself is resolved before the scene is in its window, and a dialog
// without one never shows.
FileDialog {
    // The chosen file as a "file:" URL. Qt's own dialog reports a typed file
    // name as a bare path, which QUrl::toLocalFile turns into nothing.
    readonly property url chosenFile: {
        const text = selectedFile.toString()
        return text.startsWith("/") ? "file://" + text : selectedFile
    }

    // Qt's own dialog reads "Open" in both modes.
    acceptLabel: fileMode === FileDialog.SaveFile ? qsTr("Save") : ""
}
