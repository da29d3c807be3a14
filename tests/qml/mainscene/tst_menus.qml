import QtQuick
import QtTest
import Korvan.UIComponents 1.0
import "qrc:/qml/views"

// The main menu: what is enabled while connected and while paused, the radio
// entries, the track sources and the default window length.
Item {
    id: root
    width: 1000
    height: 800

    readonly property var telemetry: telemetryClient

    MainMenu {
        id: menu
        width: 500
        height: 30
        telemetryClient: root.telemetry
        voiceClient: standIns.voiceClient
        textClient: standIns.textClient
        settings: settingsPresenter
        credentials: savedCredentialsModel
        dataLoggerPresenter: standIns.dataLoggerPresenter
        windowIndex: 5
    }

    TestCase {
        name: "MainMenu"
        when: windowShown

        function init() {
            failOnWarning(/.*/)
            voiceClient.connected = false
            textClient.connected = false
            dataLoggerPresenter.paused = false
        }

        function entry(menuItem, objectName) {
            for (let i = 0; i < menuItem.count; ++i) {
                const item = menuItem.itemAt(i)
                if (item && item.objectName === objectName)
                    return item
            }
            fail("no entry " + objectName)
        }

        function enabledStates(menuItem, names) {
            return names.map(name => entry(menuItem, name).enabled)
        }

        function test_connection_entries_follow_the_clients() {
            const names = ["connect", "disconnect", "connectVoice", "disconnectVoice", "connectChat", "disconnectChat"]
            compare(enabledStates(menu.fileMenu, names), [true, false, true, false, true, false])
            voiceClient.connected = true
            textClient.connected = true
            compare(enabledStates(menu.fileMenu, names), [true, false, false, true, false, true])
        }

        function test_logger_entries_follow_pause() {
            const names = ["setDefaultWindow", "clearLog", "saveLog", "saveVisibleLog", "loadLog"]
            compare(entry(menu.loggerMenu, "pauseLogging").text, "Pause Logging")
            compare(enabledStates(menu.loggerMenu, names), [false, false, false, false, false])
            entry(menu.loggerMenu, "pauseLogging").triggered()
            verify(dataLoggerPresenter.paused)
            compare(entry(menu.loggerMenu, "pauseLogging").text, "Resume Logging")
            compare(enabledStates(menu.loggerMenu, names), [true, true, true, true, true])
            compare(entry(menu.loggerMenu, "setDefaultWindow").text, "Set Default Window (ms): 10000")
            entry(menu.loggerMenu, "clearLog").triggered()
            compare(dataLoggerPresenter.calls[dataLoggerPresenter.calls.length - 1], "clearDataLogger")
        }

        function test_track_and_gpx_exclude_each_other() {
            const order = []
            const record = (name, value) => order.push(name + "=" + value)
            const onTrack = () => record("track", settingsPresenter.trackMapGeoJsonFilePath)
            const onGpx = () => record("gpx", settingsPresenter.gpxFilePath)
            settingsPresenter.trackMapGeoJsonFilePathChanged.connect(onTrack)
            settingsPresenter.gpxFilePathChanged.connect(onGpx)
            menu.chooseGpxFile(Qt.url("file:///maps/lap.gpx"))
            menu.chooseTrackFile(Qt.url("file:///maps/track.geojson"))
            settingsPresenter.trackMapGeoJsonFilePathChanged.disconnect(onTrack)
            settingsPresenter.gpxFilePathChanged.disconnect(onGpx)
            compare(order, ["gpx=file:///maps/lap.gpx", "gpx=", "track=file:///maps/track.geojson"])
            compare(settingsPresenter.gpxFilePath, "")
            menu.chooseGpxFile(Qt.url("file:///maps/lap.gpx"))
            compare(settingsPresenter.trackMapGeoJsonFilePath, "")
            compare(settingsPresenter.gpxFilePath, "file:///maps/lap.gpx")
        }

        // Typed as the locale writes numbers: under German "12,5" is 12.5
        // and "2.500" is 2500.
        function test_default_window_data() {
            const german = Qt.locale().decimalPoint === ","
            return [
                { tag: "number", text: "2500", accepted: true, value: 2500 },
                { tag: "fraction", text: " 12" + Qt.locale().decimalPoint + "5 ", accepted: true, value: 12.5 },
                { tag: "thousands", text: german ? "2.500" : "2500", accepted: true, value: 2500 },
                { tag: "zero", text: "0", accepted: false },
                { tag: "negative", text: "-10", accepted: false },
                { tag: "text", text: "ten", accepted: false },
                { tag: "empty", text: "", accepted: false },
                { tag: "infinite", text: "1e400", accepted: false },
                { tag: "widest", text: "2147483647", accepted: true, value: 2147483647 },
                { tag: "too wide", text: "2147483648", accepted: false },
            ]
        }

        function test_default_window(data) {
            dataLoggerPresenter.defaultRealTimeWindowMs = 10000
            compare(menu.setDefaultWindow(data.text), data.accepted)
            compare(dataLoggerPresenter.defaultRealTimeWindowMs, data.accepted ? data.value : 10000)
            dataLoggerPresenter.defaultRealTimeWindowMs = 10000
        }

        function test_default_window_dialog_keeps_a_bad_entry_open() {
            dataLoggerPresenter.paused = true
            entry(menu.loggerMenu, "setDefaultWindow").triggered()
            tryVerify(() => menu.defaultWindowDialog.contentItem.item !== null)
            const column = menu.defaultWindowDialog.contentItem.item
            const input = column.children[1]
            compare(input.text, "10000")
            input.text = "abc"
            column.accept()
            verify(menu.defaultWindowDialog.opened)
            verify(input.externalError)
            input.text = "3000"
            column.accept()
            compare(dataLoggerPresenter.defaultRealTimeWindowMs, 3000)
            tryVerify(() => !menu.defaultWindowDialog.visible)
            dataLoggerPresenter.defaultRealTimeWindowMs = 10000
        }

        function test_window_type_of_a_window_without_a_property() {
            menu.windowType = ""
            const typeMenu = menu.viewMenu.itemAt(3).subMenu
            const track = typeMenu.itemAt(2)
            compare(track.text, "Track")
            for (let i = 0; i < typeMenu.count; ++i)
                verify(!typeMenu.itemAt(i).checked)
            track.triggered()
            compare(settingsPresenter.read("windowType5"), undefined)
            verify(!track.checked)
            menu.windowIndex = 1
            menu.windowType = "plots"
            verify(typeMenu.itemAt(1).checked)
            track.triggered()
            compare(settingsPresenter.windowType1, "track")
            settingsPresenter.windowType1 = "plots"
            menu.windowIndex = 5
        }

        // One choice of several shows a round mark, a setting that is on or
        // off a check box.
        function test_radio_entries_and_check_entries_data() {
            return [
                { tag: "language", menus: () => [menu.fileMenu, menu.fileMenu.itemAt(menu.fileMenu.count - 3).subMenu],
                  radio: true },
                { tag: "window count", menus: () => [menu.viewMenu, menu.viewMenu.itemAt(2).subMenu], radio: true },
                { tag: "type", menus: () => [menu.viewMenu, menu.viewMenu.itemAt(3).subMenu], radio: true },
                { tag: "connect waypoints", menus: () => [menu.viewMenu], only: "connectWaypoints", radio: false }
            ]
        }

        function test_radio_entries_and_check_entries(data) {
            const menus = data.menus()
            for (const opened of menus) {
                opened.open()
                tryVerify(() => opened.opened)
            }
            const shown = menus[menus.length - 1]
            let checkable = 0
            for (let i = 0; i < shown.count; ++i) {
                const item = shown.itemAt(i)
                if (!item.checkable || (data.only && item.objectName !== data.only))
                    continue
                ++checkable
                compare(findChild(item, "menuRadioMark").visible, data.radio, item.text)
                compare(findChild(item, "menuCheckBox").visible, !data.radio, item.text)
            }
            verify(checkable > 0)
            for (const opened of menus.reverse())
                opened.close()
            tryVerify(() => !menus[0].visible)
        }

        function test_language_and_window_count() {
            settingsPresenter.locale = "de_DE"
            const languageEntry = menu.fileMenu.itemAt(menu.fileMenu.count - 3)
            const glyph = findChild(languageEntry, "menuGlyph")
            compare(glyph.codePoint, FontIcons.language)
            compare(findChild(menu.viewMenu.itemAt(2), "menuGlyph").codePoint, "")
            const languages = languageEntry.subMenu
            compare(languages.count, 10)
            verify(languages.itemAt(5).checked)
            languages.itemAt(1).triggered()
            compare(settingsPresenter.locale, "ja")
            verify(languages.itemAt(1).checked && !languages.itemAt(5).checked)
            const counts = menu.viewMenu.itemAt(2).subMenu
            counts.itemAt(2).triggered()
            compare(settingsPresenter.windowCount, 3)
            verify(counts.itemAt(2).checked && !counts.itemAt(0).checked)
            settingsPresenter.windowCount = 1
            settingsPresenter.locale = ""
        }
    }
}
