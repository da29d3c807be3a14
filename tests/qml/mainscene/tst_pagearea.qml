import QtQuick
import QtTest
import "qrc:/qml/views"
import "qrc:/qml/views/WindowSettings.js" as WindowSettings

// The page loader: which pages each layout value shows, the left pane's width
// kept per window, and the layouts of windows without a settings property.
Item {
    id: root
    width: 1000
    height: 600

    Component { id: grid; Rectangle { property string kind: "grid" } }
    Component { id: plots; Rectangle { property string kind: "plots"; property string settingsExtraKey: "" } }
    Component { id: track; Rectangle { property string kind: "track" } }

    PageArea {
        id: area
        anchors.fill: parent
        settings: settingsPresenter
        gridPage: grid
        plotsPage: plots
        trackPage: track
    }

    Component { id: realPages; PageArea { width: 600; height: 300; settings: settingsPresenter } }

    TestCase {
        name: "PageArea"
        when: windowShown

        function init() {
            failOnWarning(/.*/)
        }

        function test_layouts_data() {
            return [
                { tag: "grid", layout: "grid", pages: ["grid"] },
                { tag: "plots", layout: "plots", pages: ["plots"] },
                { tag: "track", layout: "track", pages: ["track"] },
                { tag: "track+grid", layout: "track+grid", pages: ["track", "grid"] },
                { tag: "plot+grid", layout: "plot+grid", pages: ["plots", "grid"] },
                { tag: "plot+plot", layout: "plot+plot", pages: ["plots", "plots"] },
                { tag: "empty", layout: "", pages: [] },
                { tag: "unknown", layout: "gauges", pages: [] },
            ]
        }

        function test_layouts(data) {
            area.layout = data.layout
            const page = area.page
            if (data.pages.length === 0) {
                compare(page, null)
            } else if (data.pages.length === 1) {
                compare(page.kind, data.pages[0])
            } else {
                tryVerify(() => page.leftPage !== null && page.rightPage !== null)
                compare([page.leftPage.kind, page.rightPage.kind], data.pages)
            }
            area.layout = ""
        }

        // The handle between two pages stands out from both of them.
        function test_split_handle_shows_data() {
            return [{ tag: "plot+plot", layout: "plot+plot" }, { tag: "plot+grid", layout: "plot+grid" },
                    { tag: "track+grid", layout: "track+grid" }]
        }

        function test_split_handle_shows(data) {
            // The real track page reads its map files: none here.
            settingsPresenter.gpxFilePath = ""
            settingsPresenter.trackMapGeoJsonFilePath = ""
            const shown = createTemporaryObject(realPages, root, { layout: data.layout })
            tryVerify(() => shown.page.leftPage !== null && shown.page.rightPage !== null)
            const handle = findChild(shown.page, "splitHandle")
            verify(handle !== null && handle.visible && handle.width > 0)
            let image = null
            tryVerify(() => { image = grabImage(shown); return image.width === shown.width })
            const mid = Math.floor(shown.height / 2)
            const handleX = Math.floor(handle.x + handle.width / 2)
            const leftX = Math.floor(shown.page.leftPage.width / 2)
            const rightX = Math.floor(shown.page.rightPage.x + shown.page.rightPage.width / 2)
            verify(!Qt.colorEqual(image.pixel(handleX, mid), image.pixel(leftX, mid)))
            verify(!Qt.colorEqual(image.pixel(handleX, mid), image.pixel(rightX, mid)))
        }

        // The handle's line is 4 pixels wide; a press a few pixels beside it
        // still takes the drag.
        function test_split_handle_takes_a_drag_beside_its_line() {
            settingsPresenter.gpxFilePath = ""
            settingsPresenter.trackMapGeoJsonFilePath = ""
            const shown = createTemporaryObject(realPages, root, { layout: "plot+plot" })
            tryVerify(() => shown.page.leftPage !== null && shown.page.rightPage !== null)
            const handle = findChild(shown.page, "splitHandle")
            compare(handle.width, 4)
            const width = shown.page.leftPage.width
            const at = handle.mapToItem(shown, handle.width + 3, handle.height / 2)
            mousePress(shown, at.x, at.y)
            for (let step = 1; step <= 5; ++step)
                mouseMove(shown, at.x + step * 10, at.y)
            mouseRelease(shown, at.x + 50, at.y)
            tryVerify(() => Math.abs(shown.page.leftPage.width - (width + 50)) <= 4,
                      1000, "left page " + shown.page.leftPage.width + " from " + width)
        }

        function test_second_plot_view_has_its_own_key() {
            area.layout = "plot+plot"
            tryVerify(() => area.page.rightPage !== null)
            compare(area.page.leftPage.settingsExtraKey, "")
            compare(area.page.rightPage.settingsExtraKey, "plot+plot")
            area.layout = "plot+grid"
            tryVerify(() => area.page.rightPage !== null)
            compare(area.page.leftPage.settingsExtraKey, "")
            area.layout = ""
        }

        function test_left_width_from_its_key_or_half() {
            area.windowIndex = 2
            settingsPresenter.write("windowType2PlotPlusGridLeftWidth", 300)
            area.layout = "plot+grid"
            tryVerify(() => area.page.leftPage !== null)
            tryCompare(area.page.leftPage, "width", 300)
            // Dragging the handle writes each new width to the key.
            mouseDrag(area, 302, 300, 100, 0)
            tryCompare(settingsPresenter.custom, "windowType2PlotPlusGridLeftWidth", area.page.leftPage.width)
            verify(area.page.leftPage.width > 350)
            area.layout = ""
            area.layout = "track+grid"
            tryVerify(() => area.page.leftPage !== null)
            tryCompare(area.page.leftPage, "width", area.width / 2)
            area.layout = ""
            area.windowIndex = 0
        }

        function test_windows_without_a_setting_have_no_type() {
            compare(WindowSettings.windowType(settingsPresenter, 6), "")
            WindowSettings.setWindowType(settingsPresenter, 6, "track")
            compare(WindowSettings.windowType(settingsPresenter, 6), "")
            compare(settingsPresenter.read("windowType6"), undefined)
            WindowSettings.setWindowType(settingsPresenter, 1, "grid")
            compare(settingsPresenter.windowType1, "grid")
            compare(WindowSettings.windowType(settingsPresenter, 1), "grid")
            settingsPresenter.windowType1 = "plots"
        }
    }
}
