import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Dialogs
import QtQuick.Layouts
import Korvan 1.0
import Korvan.UIComponents 1.0

// The device's log files: storage, listing, download into a local folder,
// deletion on the device. Works on the context property
// "logDownloadPresenter".
Rectangle {
    id: view

    readonly property var _presenter: logDownloadPresenter
    readonly property real _mib: 1024 * 1024

    color: Style.colorBackground

    // The folder of a file URL as a local path.
    function localPath(url) {
        const text = url.toString()
        if (!text.startsWith("file://"))
            return text
        return decodeURIComponent(text.substring(7))
    }

    function refresh() {
        try {
            view._presenter.refreshAvailableLogs()
        } catch (e) {
            ToastManager.show(qsTr("Failed to fetch available logs"), ToastManager.Error)
        }
    }

    function folderChosen(folder) {
        if (!folder || folder.toString().length === 0) {
            ToastManager.show(qsTr("Invalid folder selected"), ToastManager.Warning)
            return
        }
        view._presenter.localDownloadPath = folder
        ToastManager.show(qsTr("Download folder updated"), ToastManager.Success)
    }

    function storageText(used, total) {
        if (total <= 0)
            return qsTr("Storage info unavailable")
        return qsTr("Used %1 of %2").arg(Math.round(used / _mib)).arg(Math.round(total / _mib) + " MB")
    }

    function durationText(seconds) {
        return seconds + (seconds === 1 ? qsTr(" second") : qsTr(" seconds"))
    }

    function sizeText(bytes) {
        return bytes > 0 ? Math.round(bytes / 1024) + " KB" : qsTr("Unknown size")
    }

    function transferText(received, total) {
        return Math.round(received / 1024) + " / " + Math.round(total / 1024) + " KB"
    }

    function startDownload(name) {
        if (view._presenter.localDownloadPath.toString().length === 0) {
            ToastManager.show(qsTr("Please select a download folder"), ToastManager.Warning)
            return
        }
        if (view._presenter.startDownload(name).length === 0)
            ToastManager.show(qsTr("Failed to start download"), ToastManager.Error)
    }

    Component.onCompleted: refresh()

    FolderDialog {
        id: folderDialog
        objectName: "folderDialog"
        title: qsTr("Select download folder")
        currentFolder: view._presenter.localDownloadPath
        onAccepted: view.folderChosen(selectedFolder)
        onRejected: ToastManager.show(qsTr("Folder selection canceled"), ToastManager.Info)
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: Style.dimensionSpacing * 2
        spacing: Style.dimensionSpacing

        RowLayout {
            Layout.fillWidth: true
            spacing: Style.dimensionSpacing

            KvButton {
                objectName: "refreshButton"
                text: qsTr("Refresh logs")
                onClicked: view.refresh()
            }
            KvButton {
                objectName: "chooseFolderButton"
                text: qsTr("Choose folder")
                onClicked: folderDialog.open()
            }
            KvText {
                text: qsTr("Save to:")
            }
            KvText {
                objectName: "folderText"
                Layout.fillWidth: true
                text: view.localPath(view._presenter.localDownloadPath)
                elide: Text.ElideMiddle
            }
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: Style.dimensionSpacing

            ProgressBar {
                objectName: "storageBar"
                Layout.fillWidth: true
                from: 0
                to: 1
                value: view._presenter.bytesTotal > 0 ? view._presenter.bytesUsed / view._presenter.bytesTotal : 0
            }
            KvText {
                objectName: "storageText"
                text: view.storageText(view._presenter.bytesUsed, view._presenter.bytesTotal)
            }
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: Style.dimensionSpacing

            KvButton {
                objectName: "finishButton"
                text: qsTr("Finish current log")
                onClicked: view._presenter.finishCurrentLog()
            }
            KvConfirmButton {
                objectName: "deleteAllButton"
                text: qsTr("Delete all logs from device")
                onConfirmed: {
                    view._presenter.deleteAllLogs()
                    ToastManager.show(qsTr("All logs deleted"), ToastManager.Success)
                }
            }
            KvButton {
                objectName: "browserButton"
                text: qsTr("View in browser")
                onClicked: Qt.openUrlExternally(view._presenter.webInterfaceLink)
            }
        }

        ProgressBar {
            objectName: "refreshingBar"
            Layout.fillWidth: true
            indeterminate: true
            visible: view._presenter.refreshing
        }

        ListView {
            id: logList
            objectName: "logList"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            spacing: Style.dimensionSpacing
            model: view._presenter.availableLogsModel

            delegate: Rectangle {
                id: row

                required property string name
                required property var size
                required property string syncStatus
                required property string logDate
                required property string logTime
                required property int logDuration
                required property string downloadId
                required property real progress
                required property var received
                required property var total

                readonly property bool _downloading: row.downloadId.length > 0

                width: ListView.view.width
                implicitHeight: rowLayout.implicitHeight + Style.dimensionSpacing * 2
                color: Style.colorControl

                RowLayout {
                    id: rowLayout
                    anchors.fill: parent
                    anchors.margins: Style.dimensionSpacing
                    spacing: Style.dimensionSpacing

                    KvFontIcon {
                        objectName: "syncIcon"
                        codePoint: row.syncStatus === "Synced" ? FontIcons.sync
                                   : row.syncStatus === "NotSynced" ? FontIcons.sync_problem
                                   : FontIcons.sync_disabled
                        color: row.syncStatus === "Synced" ? Style.colorGood
                               : row.syncStatus === "NotSynced" ? Style.colorError
                               : Style.colorForegroundDisabled
                    }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 0

                        KvText {
                            objectName: "whenText"
                            text: row.logDate + " " + row.logTime + " " + view.durationText(row.logDuration)
                        }
                        KvText {
                            objectName: "nameText"
                            Layout.fillWidth: true
                            text: row.name
                            elide: Text.ElideRight
                            font.pixelSize: Style.fontSizeNotePx
                        }
                        KvText {
                            objectName: "sizeText"
                            text: view.sizeText(row.size)
                            font.pixelSize: Style.fontSizeNotePx
                        }
                        RowLayout {
                            visible: row._downloading
                            spacing: Style.dimensionSpacing

                            // Qt 6.4's Basic ProgressBar drops the scene graph nodes of
                            // its old mode unfreed whenever indeterminate changes, so
                            // each bar keeps one mode and only visibility switches.
                            ProgressBar {
                                objectName: "downloadWaitBar"
                                Layout.fillWidth: true
                                indeterminate: true
                                visible: row.total === 0
                            }
                            ProgressBar {
                                objectName: "downloadBar"
                                Layout.fillWidth: true
                                from: 0
                                to: 1
                                value: row.progress
                                visible: row.total !== 0
                            }
                            KvText {
                                objectName: "transferText"
                                text: view.transferText(row.received, row.total)
                            }
                            KvButton {
                                objectName: "cancelButton"
                                text: qsTr("Cancel")
                                onClicked: {
                                    view._presenter.cancelDownload(row.downloadId)
                                    ToastManager.show(qsTr("Download canceled"), ToastManager.Info)
                                }
                            }
                        }
                    }
                    KvButton {
                        objectName: "downloadButton"
                        text: qsTr("Download log")
                        enabled: !row._downloading
                        onClicked: view.startDownload(row.name)
                    }
                    KvButton {
                        objectName: "deleteButton"
                        text: qsTr("Delete log from device")
                        enabled: !row._downloading
                        onClicked: {
                            view._presenter.deleteLog(row.name)
                            ToastManager.show(qsTr("Log deleted"), ToastManager.Success)
                        }
                    }
                }
            }
        }
    }

    Connections {
        target: view._presenter
        function onDownloadFinished(downloadId, destPath, success, errorString) {
            if (!success)
                ToastManager.show(qsTr("Download failed: %1").arg(errorString.length > 0 ? errorString
                                                                                        : qsTr("Unknown error")),
                                  ToastManager.Error)
        }
        function onListingFailed(errorString) {
            ToastManager.show(qsTr("Failed to fetch available logs: %1").arg(errorString), ToastManager.Error)
        }
    }
}
