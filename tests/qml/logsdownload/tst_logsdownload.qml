import QtQuick
import QtTest
import Korvan 1.0
import Korvan.UIComponents 1.0
import Korvan.Views 1.0

// The log download view with the real presenter and the simulator's device
// service: texts, toasts, enabled states and the storage text.
Item {
    id: root
    width: 900
    height: 600

    Component {
        id: viewComponent
        LogsDownload {
            anchors.fill: parent
        }
    }

    TestCase {
        name: "LogsDownload"
        when: windowShown

        readonly property string logName: "track-1s-20250314-091500.kvl"

        function init() {
            failOnWarning(/.*/)
        }

        function find(item, name) {
            if (item.objectName === name)
                return item
            const children = item.data !== undefined ? item.data : []
            for (let i = 0; i < children.length; ++i) {
                const found = find(children[i], name)
                if (found)
                    return found
            }
            return null
        }

        function delegateOf(view, name) {
            const list = find(view, "logList")
            for (let i = 0; i < list.contentItem.children.length; ++i) {
                const row = list.contentItem.children[i]
                if (row.name === name)
                    return row
            }
            return null
        }

        // A view over a fresh device with these files, once its first
        // listing has arrived.
        function createView(files) {
            testSetup.reset(files)
            const view = createTemporaryObject(viewComponent, root)
            verify(view)
            tryCompare(logDownloadPresenter, "refreshing", false, 10000)
            return view
        }

        function toastTexts() {
            return testSetup.takeToasts().map(t => t.message + "|" + t.type)
        }

        function test_listing() {
            const view = createView({ [logName]: "x".repeat(3000), "notes.txt": "" })
            compare(find(view, "storageText").text, "Used 0 of 64 MB")
            verify(find(view, "refreshingBar").visible === false)

            const row = delegateOf(view, logName)
            verify(row)
            compare(find(row, "whenText").text, "Fri 14th March 2025 9:15AM 1 second")
            compare(find(row, "nameText").text, logName)
            compare(find(row, "sizeText").text, "3 KB")
            compare(find(row, "syncIcon").codePoint, FontIcons.sync_disabled)
            compare(find(row, "syncIcon").color, Style.colorForegroundDisabled)
            const other = delegateOf(view, "notes.txt")
            compare(find(other, "sizeText").text, "Unknown size")
            compare(find(other, "whenText").text, "  0 seconds")
            verify(find(row, "downloadButton").enabled)
            verify(find(row, "deleteButton").enabled)
            compare(toastTexts(), [])

            // Storage figures from the listing; none without a total.
            testSetup.setRawListing('{"bytesUsed": 3670016, "bytesTotal": 16777216, "fileInfo": []}')
            mouseClick(find(view, "refreshButton"))
            tryCompare(find(view, "storageText"), "text", "Used 4 of 16 MB")
            compare(find(view, "storageBar").value, 3670016 / 16777216)
            testSetup.setRawListing('{"fileInfo": []}')
            mouseClick(find(view, "refreshButton"))
            tryCompare(find(view, "storageText"), "text", "Storage info unavailable")
        }

        function test_folder() {
            const view = createView({ [logName]: "abc" })
            mouseClick(find(delegateOf(view, logName), "downloadButton"))
            compare(toastTexts(), ["Please select a download folder|" + ToastManager.Warning])

            view.folderChosen("")
            compare(toastTexts(), ["Invalid folder selected|" + ToastManager.Warning])
            compare(find(view, "folderText").text, "")

            view.folderChosen(testSetup.localFolder())
            compare(toastTexts(), ["Download folder updated|" + ToastManager.Success])
            compare(logDownloadPresenter.localDownloadPath, testSetup.localFolder())
            const path = testSetup.localFolder().toString().substring(7)
            compare(find(view, "folderText").text, path)
            compare(find(view, "folderDialog").title, "Select download folder")
            compare(find(view, "folderDialog").currentFolder, testSetup.localFolder())
        }

        function test_download() {
            const bytes = "0123456789".repeat(2000)
            const view = createView({ [logName]: bytes })
            view.folderChosen(testSetup.localFolder())
            testSetup.takeToasts()
            testSetup.setChunks(1024, 30)

            let row = delegateOf(view, logName)
            mouseClick(find(row, "downloadButton"))
            tryVerify(() => find(row, "downloadBar").visible, 5000)
            verify(!find(row, "downloadButton").enabled)
            verify(!find(row, "deleteButton").enabled)
            tryVerify(() => /^\d+ \/ 20 KB$/.test(find(row, "transferText").text), 5000)
            // With the size known, the bar for an unknown size is gone.
            verify(!find(row, "downloadWaitBar").visible)
            mouseClick(find(row, "cancelButton"))
            // The presenter reports the cancel as a failed download too.
            compare(toastTexts(), ["Download failed: Cancelled|" + ToastManager.Error,
                                   "Download canceled|" + ToastManager.Info])
            verify(!find(row, "downloadBar").visible)
            verify(find(row, "downloadButton").enabled)
            compare(testSetup.localFile(logName), "")

            testSetup.setChunks(0, 0)
            mouseClick(find(row, "downloadButton"))
            tryCompare(find(row, "syncIcon"), "codePoint", FontIcons.sync, 10000)
            compare(find(row, "syncIcon").color, Style.colorGood)
            compare(testSetup.localFile(logName), bytes)
            // The row's download state goes a while after the end.
            tryVerify(() => !find(row, "downloadBar").visible, 10000)
            compare(toastTexts(), [])
        }

        function test_failures() {
            const view = createView({ [logName]: "abc" })
            view.folderChosen(testSetup.localFolder())
            testSetup.takeToasts()
            testSetup.setStatus(404)
            mouseClick(find(delegateOf(view, logName), "downloadButton"))
            let toasts = []
            tryVerify(() => (toasts = toasts.concat(toastTexts())).length > 0, 10000)
            verify(/^Download failed: .+\|2$/.test(toasts[0]), toasts[0])
            compare(toasts.length, 1)

            // A name the presenter refuses starts nothing.
            testSetup.setStatus(0)
            testSetup.setRawListing('{"fileInfo": [{"name": ".."}]}')
            mouseClick(find(view, "refreshButton"))
            tryVerify(() => delegateOf(view, "..") !== null, 10000)
            mouseClick(find(delegateOf(view, ".."), "downloadButton"))
            compare(toastTexts(), ["Download failed: Invalid log name|" + ToastManager.Error,
                                   "Failed to start download|" + ToastManager.Error])
        }

        // A listing the presenter refuses shows why and keeps the rows.
        function test_refusedListing() {
            const view = createView({ [logName]: "abc" })
            testSetup.takeToasts()
            const entries = new Array(10001).fill("{}").join(",")
            testSetup.setRawListing('{"fileInfo": [' + entries + ']}')
            const why = "The log listing has more than 10000 entries"
            ignoreWarning("logdownload: failed to parse logs.json " + why)
            mouseClick(find(view, "refreshButton"))
            tryCompare(logDownloadPresenter, "refreshing", false, 10000)
            compare(toastTexts(), ["Failed to fetch available logs: " + why + "|" + ToastManager.Error])
            verify(delegateOf(view, logName) !== null)
        }

        function test_deviceCommands() {
            const view = createView({ [logName]: "abc", "b.kvl": "b", "c.kvl": "c" })
            mouseClick(find(delegateOf(view, logName), "deleteButton"))
            compare(toastTexts(), ["Log deleted|" + ToastManager.Success])
            tryVerify(() => delegateOf(view, logName) === null, 10000)
            verify(!testSetup.deviceHas(logName))

            mouseClick(find(view, "finishButton"))
            wait(0)
            compare(toastTexts(), [])

            // Deleting everything asks first.
            const deleteAll = find(view, "deleteAllButton")
            mouseClick(deleteAll)
            compare(toastTexts(), [])
            verify(testSetup.deviceHas("b.kvl"))
            deleteAll.confirmed()
            compare(toastTexts(), ["All logs deleted|" + ToastManager.Success])
            tryVerify(() => !testSetup.deviceHas("b.kvl") && !testSetup.deviceHas("c.kvl"), 10000)
            tryVerify(() => find(view, "logList").count === 0, 10000)
        }
    }
}
