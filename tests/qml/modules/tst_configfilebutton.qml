import QtQuick
import QtQuick.Templates as T
import QtTest
import Qt.labs.folderlistmodel
import Qt.labs.platform as Platform
import Korvan.Misc 1.0

// The save button of a configuration part: its file dialog opens in the
// button's window and hands a typed name on as a file URL.
Item {
    id: root
    width: 900
    height: 700

    SaveConfigButton {
        id: save
        text: "Save Grid Group"
        nameFilters: ["Grid Group (*.gridgroup)"]
        currentFolder: Platform.StandardPaths.writableLocation(Platform.StandardPaths.HomeLocation)
        path: "gridGroups[0]"
    }

    TestCase {
        name: "ConfigFileButton"
        when: windowShown

        function visibleItem(item, accept) {
            if (!item || !item.visible)
                return null
            if (accept(item))
                return item
            for (let i = 0; i < item.children.length; ++i) {
                const found = visibleItem(item.children[i], accept)
                if (found)
                    return found
            }
            return null
        }

        function test_typed_name_is_saved_as_a_file_url() {
            failOnWarning(/.*/)
            config.clear()
            mouseClick(save)
            const scene = root.Window.window.contentItem
            let field = null
            tryVerify(() => (field = visibleItem(scene, item => item.objectName === "fileNameTextField")) !== null)
            const list = visibleItem(scene, item => item.objectName === "fileDialogListView")
            // The dialog settles in its place once the folder is listed.
            tryCompare(list.model, "status", FolderListModel.Ready)
            mouseClick(field)
            verify(field.activeFocus)
            keyClick(Qt.Key_A, Qt.ControlModifier)
            for (const c of "part.gridgroup")
                keyClick(c)
            keyClick(Qt.Key_Return)
            const accept = visibleItem(scene, item => item instanceof T.AbstractButton && item.text === "Save")
            verify(accept !== null && accept.enabled)
            mouseClick(accept)
            tryCompare(config.calls, "length", 1)
            const call = config.calls[0]
            compare(call.cmd, 14)
            compare(call.path, "gridGroups[0]")
            compare(String(call.value), save.currentFolder + "/part.gridgroup")
        }
    }
}
