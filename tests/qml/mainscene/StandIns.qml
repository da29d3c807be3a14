import QtQuick

// What the scene reads of the clients, the logger and the live models that
// the tests do not build for real; each records the calls it gets.
QtObject {
    property QtObject voiceClient: QtObject {
        property string voiceHost: ""
        property string voiceUsername: ""
        property string voicePassword: ""
        property bool voiceUseSSL: true
        property bool pushToTalkMode: true
        property int voicePriority: 1
        property bool connected: false
        property string statusMessage: connected ? "Connected to voice server" : "Disconnected from voice server"
        property bool voiceActivityDetected: false
        property var calls: []
        signal errorOccurred(string error)
        function connectToServer() { calls.push("connectToServer"); callsChanged() }
        function disconnectFromServer() { calls.push("disconnectFromServer"); callsChanged() }
        function startAudioPlayback() { calls.push("startAudioPlayback"); callsChanged() }
        function stopAudioPlayback() { calls.push("stopAudioPlayback"); callsChanged() }
        function keyToString(code) { return code === Qt.Key_F1 ? "F1" : code === Qt.Key_F5 ? "F5" : "" }
    }

    property QtObject textClient: QtObject {
        property string textHost: ""
        property string textDisplayName: "Me"
        property string textUsername: ""
        property string textPassword: ""
        property bool textUseSSL: true
        property bool connected: false
        property var sent: []
        property var calls: []
        property ListModel messageHistory: ListModel {}
        signal loginError(string errorMessage)
        function connectToServer() { calls.push("connectToServer"); callsChanged() }
        function disconnectFromServer() { calls.push("disconnectFromServer"); callsChanged() }
        function sendMessage(text) {
            if (!connected)
                return false
            sent.push(text)
            sentChanged()
            return true
        }
    }

    property QtObject dataLoggerPresenter: QtObject {
        property bool paused: false
        property real defaultRealTimeWindowMs: 10000
        property var calls: []
        // The presenter's rule for a window length.
        function isValidRealTimeWindowMs(ms) { return isFinite(ms) && ms > 0 && ms <= 2147483647 }
        function clearDataLogger() { calls.push("clearDataLogger"); callsChanged() }
        function saveToFile(url) { calls.push("saveToFile " + url); callsChanged(); return true }
        function saveVisibleWindowToFile(url) { calls.push("saveVisibleWindowToFile " + url); callsChanged(); return true }
        function loadFromFile(url) { calls.push("loadFromFile " + url); callsChanged(); return true }
    }

    property ListModel liveDataListModel: ListModel {}
    property ListModel liveEventListModel: ListModel {}

    property QtObject channelManager: QtObject {
        signal channelPropertiesChanged
    }

    property QtObject screenMousePosition: QtObject {
        property point position: Qt.point(0, 0)
        function cursorPos() { return position }
    }
}
