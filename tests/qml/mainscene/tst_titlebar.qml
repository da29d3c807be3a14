import QtQuick
import QtQuick.Window
import QtTest
import Korvan.UIComponents 1.0

// The title bar moves, maximises, restores and minimises the test window.
Item {
    id: root
    width: 800
    height: 200

    KvTitleBar {
        id: bar
        width: root.width
        quickView: root.Window.window
        cursorProvider: screenMousePosition
    }

    TestCase {
        name: "TitleBar"
        when: windowShown

        function init() {
            failOnWarning(/.*/)
            const window = root.Window.window
            window.showNormal()
            tryCompare(window, "visibility", Window.Windowed)
            window.x = 100
            window.y = 50
        }

        function test_title_and_badge() {
            compare(bar.title, Qt.application.organization + " " + Qt.application.name + " - " + Qt.application.version)
            verify(!bar.isBetaBuild)
        }

        function test_buttons() {
            const window = root.Window.window
            const maximise = findChild(bar, "maximiseButton")
            compare(maximise.iconSource, Qt.url("qrc:/assets/menu-maximise.png"))
            mouseClick(maximise)
            tryCompare(window, "visibility", Window.Maximized)
            verify(bar.windowMaximised)
            compare(maximise.iconSource, Qt.url("qrc:/assets/menu-restore.png"))
            mouseClick(maximise)
            tryCompare(window, "visibility", Window.Windowed)
            mouseClick(findChild(bar, "minimiseButton"))
            tryCompare(window, "visibility", Window.Minimized)
        }

        function test_drag_keeps_the_pressed_point_under_the_pointer() {
            const window = root.Window.window
            const area = findChild(bar, "titleArea")
            mousePress(area, 20, 10)
            const pressed = area.mapToItem(null, 20, 10)
            screenMousePosition.position = Qt.point(400, 300)
            mouseMove(area, 30, 12)
            mouseRelease(area, 30, 12)
            compare(window.x, 400 - pressed.x)
            compare(window.y, 300 - pressed.y)
        }

        function test_maximised_window_does_not_move_and_double_click_restores() {
            const window = root.Window.window
            window.showMaximized()
            tryCompare(window, "visibility", Window.Maximized)
            const before = Qt.point(window.x, window.y)
            const area = findChild(bar, "titleArea")
            mousePress(area, 20, 10)
            screenMousePosition.position = Qt.point(700, 600)
            mouseMove(area, 60, 12)
            mouseRelease(area, 60, 12)
            compare(Qt.point(window.x, window.y), before)
            mouseDoubleClickSequence(area, 20, 10)
            tryCompare(window, "visibility", Window.Windowed)
        }
    }
}
