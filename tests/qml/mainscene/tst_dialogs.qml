import QtQuick
import QtTest
import Korvan.UIComponents 1.0
import "qrc:/qml/views"
import "qrc:/qml/views/ServerPresets.js" as ServerPresets
import "Find.js" as Find

// The connection dialogs: server presets, locking while connected, the chat
// login error, push-to-talk key capture, playback and the saved vehicles.
Item {
    id: root
    width: 700
    height: 900

    readonly property var telemetry: telemetryClient

    Component { id: telemetryView; SettingsView { width: 600; client: root.telemetry; credentials: savedCredentialsModel } }
    Component { id: textView; TextSettingsView { width: 600; client: standIns.textClient; credentials: savedCredentialsModel } }
    Component {
        id: voiceView
        VoiceSettingsView { width: 600; client: standIns.voiceClient; credentials: savedCredentialsModel; settings: settingsPresenter }
    }
    Component { id: vehiclesView; CredentialsView { width: 500; credentials: savedCredentialsModel } }
    Component {
        id: tallDialog
        SettingsDialog {
            preferredWidth: 600
            preferredHeight: 760
            view: Component { TextSettingsView { client: standIns.textClient } }
        }
    }

    TestCase {
        id: test
        name: "Dialogs"
        when: windowShown

        function init() {
            failOnWarning(/.*/)
            standIns.voiceClient.connected = false
            standIns.textClient.connected = false
            standIns.voiceClient.calls = []
        }

        function child(item, objectName) {
            const found = Find.all(item, objectName)
            verify(found.length > 0, "no " + objectName)
            return found[0]
        }

        function test_server_combo_opens_on_custom_for_an_unknown_host() {
            telemetryClient.host = "127.0.0.1:8080"
            const view = createTemporaryObject(telemetryView, root)
            const server = child(view, "serverCombo")
            const host = child(view, "hostInput")
            compare(server.currentText, "Custom")
            verify(host.enabled)
            server.activated(1)
            server.currentIndex = 1
            compare(telemetryClient.host, ServerPresets.regions[1].telemetry)
            verify(!host.enabled)
            compare(host.text, ServerPresets.regions[1].telemetry)
        }

        function test_server_combo_opens_on_the_matching_preset() {
            telemetryClient.host = ServerPresets.regions[2].telemetry
            const view = createTemporaryObject(telemetryView, root)
            compare(child(view, "serverCombo").currentText, "Europe")
            verify(!child(view, "hostInput").enabled)
        }

        function test_connected_clients_lock_voice_and_chat_but_not_telemetry() {
            standIns.voiceClient.connected = true
            standIns.textClient.connected = true
            const voice = createTemporaryObject(voiceView, root)
            const text = createTemporaryObject(textView, root)
            const telemetry = createTemporaryObject(telemetryView, root)
            for (const view of [voice, text]) {
                verify(!child(view, "vehicleName").enabled)
                verify(!child(view, "password").enabled)
                verify(!child(view, "useSsl").enabled)
                verify(child(view, "connectButton").enabled)
                compare(child(view, "connectButton").text, "Disconnect")
            }
            verify(!child(voice, "priority").enabled)
            verify(!child(voice, "pttMode").enabled)
            verify(child(telemetry, "vehicleName").enabled)
            verify(child(telemetry, "password").enabled)
        }

        function test_editing_a_chat_field_hides_the_login_error() {
            const view = createTemporaryObject(textView, root)
            const error = child(view, "loginError")
            verify(!error.visible)
            standIns.textClient.loginError("Login refused")
            verify(error.visible)
            compare(error.text, "Login refused")
            const name = child(view, "displayName")
            name.forceActiveFocus()
            keyClick(Qt.Key_X)
            verify(!error.visible)
        }

        function test_key_capture_data() {
            return [
                { tag: "function key", key: Qt.Key_F5, text: "", stored: Qt.Key_F5, listening: false, refused: false },
                { tag: "auto repeat ignored", key: Qt.Key_F5, text: "", repeat: true, stored: Qt.Key_F1, listening: true, refused: false },
                { tag: "escape cancels", key: Qt.Key_Escape, text: "\u001b", stored: Qt.Key_F1, listening: false, refused: false },
                { tag: "letter refused", key: Qt.Key_A, text: "a", stored: Qt.Key_F1, listening: true, refused: true },
                { tag: "digit refused", key: Qt.Key_5, text: "5", stored: Qt.Key_F1, listening: true, refused: true },
                { tag: "space refused", key: Qt.Key_Space, text: " ", stored: Qt.Key_F1, listening: true, refused: true },
                { tag: "return refused", key: Qt.Key_Return, text: "\r", stored: Qt.Key_F1, listening: true, refused: true },
                { tag: "accented letter refused", key: Qt.Key_Eacute, text: "é", stored: Qt.Key_F1, listening: true, refused: true },
                { tag: "control key", key: Qt.Key_Control, text: "", stored: Qt.Key_Control, listening: false, refused: false },
            ]
        }

        function test_key_capture(data) {
            settingsPresenter.voicePttKeyCode = Qt.Key_F1
            standIns.voiceClient.pushToTalkMode = true
            const view = createTemporaryObject(voiceView, root)
            compare(view.keyText.text, "F1")
            mouseClick(view.keyBox)
            verify(view.listening)
            compare(view.keyText.text, "Press key...")
            verify(view.keyBox.activeFocus)
            view.capture(data.key, data.text, data.repeat === true)
            compare(settingsPresenter.voicePttKeyCode, data.stored)
            compare(view.listening, data.listening)
            compare(view.refusal.length > 0, data.refused)
            settingsPresenter.voicePttKeyCode = Qt.Key_F1
        }

        function test_key_capture_by_real_keys() {
            settingsPresenter.voicePttKeyCode = Qt.Key_F1
            standIns.voiceClient.pushToTalkMode = true
            const view = createTemporaryObject(voiceView, root)
            mouseClick(child(view, "pttRebind"))
            keyClick(Qt.Key_B)
            verify(view.listening)
            verify(child(view, "pttRefusal").visible)
            keyClick(Qt.Key_F5)
            compare(settingsPresenter.voicePttKeyCode, Qt.Key_F5)
            compare(view.keyText.text, "F5")
            settingsPresenter.voicePttKeyCode = Qt.Key_Launch3
            compare(view.keyText.text, "Key(" + Qt.Key_Launch3 + ")")
            settingsPresenter.voicePttKeyCode = Qt.Key_F1
        }

        // The key row is off, and looks it, while voice is connected or
        // push-to-talk is off; a connection ends listening. The priority row
        // looks off while connected too.
        function test_key_row_follows_connection_and_mode() {
            standIns.voiceClient.pushToTalkMode = true
            const view = createTemporaryObject(voiceView, root)
            const row = child(view, "pttKeyRow")
            verify(row.enabled)
            compare(view.keyBox.opacity, 1)
            mouseClick(view.keyBox)
            verify(view.listening)
            standIns.voiceClient.connected = true
            verify(!row.enabled)
            verify(!view.listening)
            compare(view.keyBox.opacity, Style.opacityDisabled)
            compare(row.children[0].opacity, Style.opacityDisabled)
            compare(child(view, "pttRebind").opacity, Style.opacityDisabled)
            const priorityRow = child(view, "priority").parent
            for (let i = 0; i < priorityRow.children.length; ++i)
                compare(priorityRow.children[i].opacity, Style.opacityDisabled)
            mouseClick(view.keyBox)
            verify(!view.listening)
            standIns.voiceClient.connected = false
            verify(row.enabled)
            standIns.voiceClient.pushToTalkMode = false
            verify(!row.enabled)
            compare(view.keyBox.opacity, Style.opacityDisabled)
        }

        function test_playback_choice() {
            const view = createTemporaryObject(voiceView, root)
            verify(view.playback.checked)
            standIns.voiceClient.connected = true
            mouseClick(view.playback)
            compare(settingsPresenter.custom.voicePlaybackEnabled, false)
            compare(standIns.voiceClient.calls, ["stopAudioPlayback"])
            mouseClick(view.playback)
            compare(standIns.voiceClient.calls, ["stopAudioPlayback", "startAudioPlayback"])
            settingsPresenter.write("voicePlaybackEnabled", true)
        }

        function test_saved_vehicles() {
            const view = createTemporaryObject(vehiclesView, root)
            const save = child(view, "saveButton")
            const remove = child(view, "deleteButton")
            verify(!save.enabled)
            view.nameInput.text = "   "
            verify(!save.enabled)
            view.nameInput.text = "  Car 7 "
            view.passwordInput.text = "secret"
            mouseClick(save)
            compare(savedCredentialsModel.nameAt(savedCredentialsModel.rowCount() - 1), "Car 7")
            compare(savedCredentialsModel.passwordAt(savedCredentialsModel.rowCount() - 1), "secret")
            compare(view.nameInput.text, "")
            compare(view.passwordInput.text, "")
            verify(!remove.enabled)
            tryCompare(view.list, "count", savedCredentialsModel.rowCount())
            view.list.positionViewAtEnd()
            const row = view.list.itemAtIndex(view.list.count - 1)
            verify(row !== null)
            mouseClick(row)
            compare(view.nameInput.text, "Car 7")
            compare(view.passwordInput.text, "secret")
            verify(remove.enabled)
            const before = savedCredentialsModel.rowCount()
            mouseClick(remove)
            compare(savedCredentialsModel.rowCount(), before - 1)
            compare(view.selectedRow, -1)
        }

        function test_tall_content_scrolls() {
            const dialog = createTemporaryObject(tallDialog, root)
            dialog.open()
            tryVerify(() => dialog.viewItem !== null)
            const flickable = dialog.contentItem.item
            compare(dialog.height, root.height < 760 ? root.height : 760)
            root.Window.window.height = 200
            tryCompare(dialog, "height", 200)
            verify(flickable.contentHeight > flickable.height)
            flickable.contentY = flickable.contentHeight - flickable.height
            verify(flickable.contentY > 0)
            dialog.close()
            root.Window.window.height = 900
        }
    }
}
