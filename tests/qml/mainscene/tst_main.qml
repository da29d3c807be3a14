import QtQuick
import QtTest
import Korvan 1.0

// The whole scene with the window's context objects: layout per setting,
// drawer state shared through the settings, chat and toasts.
Item {
    id: root
    width: 1400
    height: 1000

    Component { id: stubPage; Rectangle { property string kind: "stub"; property string settingsExtraKey: "" } }

    TestCase {
        id: test
        name: "MainScene"
        when: windowShown

        property var scene: null

        function init() {
            failOnWarning(/.*/)
            settingsPresenter.windowType0 = "grid"
            settingsPresenter.liveDrawerClosed = false
            settingsPresenter.liveDrawerWidth = 350
            const component = Qt.createComponent("qrc:/qml/Main.qml")
            compare(component.status, Component.Ready, component.errorString())
            scene = component.createObject(root, { width: root.width, height: root.height })
            verify(scene !== null)
        }

        function cleanup() {
            scene.destroy()
            scene = null
            wait(0)
        }

        function test_empty_layout_keeps_the_frame() {
            settingsPresenter.windowType0 = ""
            compare(scene.pageArea.page, null)
            verify(scene.titleBar.visible && scene.statusBar.visible && scene.drawer.visible)
            settingsPresenter.windowType0 = "grid"
            tryVerify(() => scene.pageArea.page !== null && scene.pageArea.page.objectName === "DataGridView")
        }

        function test_drawer_follows_the_setting_in_two_windows() {
            const component = Qt.createComponent("qrc:/qml/Main.qml")
            const second = component.createObject(root, { width: root.width, height: root.height })
            const arrow = findChild(second.drawer, "drawerToggleArrow")
            compare(second.drawer.isClosed, false)
            compare(arrow.text, ">")
            scene.drawer.toggleDrawer()
            compare(settingsPresenter.liveDrawerClosed, true)
            compare(second.drawer.isClosed, true)
            compare(arrow.text, "<")
            tryCompare(second.drawer, "width", 14)
            compare(settingsPresenter.liveDrawerWidth, 350)
            second.drawer.toggleDrawer()
            compare(scene.drawer.isClosed, false)
            tryCompare(scene.drawer, "width", 350)
            second.destroy()
        }

        function test_chat_button_shows_the_overlay() {
            verify(!scene.chatOverlay.showChat)
            compare(scene.chatOverlay.textClient, textClient)
            compare(scene.chatOverlay.x, root.width - 420)
            compare(scene.chatOverlay.y, 80)
            mouseClick(findChild(scene.statusBar, "chatButton"))
            verify(scene.chatOverlay.showChat)
        }

        function test_toasts_reach_every_overlay() {
            ToastManager.show("hello", ToastManager.Warning, 60000)
            compare(scene.toastOverlay.toasts.count, 1)
            compare(scene.toastOverlay.log.count, 1)
        }
    }
}
