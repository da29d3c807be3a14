import QtQuick
import QtQuick.Dialogs

// A file dialog that opens in the window given as parentWindow (bind it to
// the Window.window of the item that holds the dialog): the window Qt looks
// for itself is resolved before the scene is in its window, and a dialog
// without one never shows.
FileDialog {
    id: dialog

    // The chosen file as a "file:" URL. Qt's own dialog reports a typed file
    // name as a bare path, which QUrl::toLocalFile turns into nothing. A name
    // typed without a suffix when saving gets the chosen filter's, so that
    // the file shows again under that filter.
    readonly property url chosenFile: {
        const text = selectedFile.toString()
        const url = text.startsWith("/") ? "file://" + text : text
        return fileMode === FileDialog.SaveFile ? _withFilterSuffix(url) : url
    }

    function _withFilterSuffix(url) {
        if (url.length === 0)
            return url
        const suffix = (selectedNameFilter.extensions ?? []).find(e => e.length > 0 && !/[*?[\]]/.test(e))
        const name = url.substring(url.lastIndexOf("/") + 1)
        return suffix === undefined || name.lastIndexOf(".") > 0 ? url : url + "." + suffix
    }

    // Qt's own dialog reads "Open" in both modes.
    acceptLabel: fileMode === FileDialog.SaveFile ? qsTr("Save") : ""
}
