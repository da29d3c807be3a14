import QtQuick
import Korvan.UIComponents 1.0

// Pause, the three services' states, and the chat button, right-aligned.
Rectangle {
    id: bar

    property var telemetryClient: null
    property var voiceClient: null
    property var textClient: null
    property var dataLoggerPresenter: null

    signal chatRequested

    readonly property bool _telemetryConnected: telemetryClient !== null && telemetryClient.connected
    readonly property bool _voiceConnected: voiceClient !== null && voiceClient.connected
    readonly property bool _chatConnected: textClient !== null && textClient.connected
    readonly property bool _paused: dataLoggerPresenter !== null && dataLoggerPresenter.paused

    function _stateColor(on) {
        return on ? Style.colorGood : Style.colorForegroundDisabled
    }

    gradient: Gradient {
        orientation: Gradient.Horizontal
        GradientStop { position: 0; color: "black" }
        GradientStop { position: 1; color: Style.colorLayer2 }
    }

    Row {
        anchors.right: parent.right
        anchors.rightMargin: Style.dimensionPadding
        anchors.verticalCenter: parent.verticalCenter
        height: parent.height - 2 * Style.dimensionPadding
        spacing: Style.dimensionPadding

        KvFontIconButton {
            objectName: "pauseButton"
            width: 40
            height: parent.height
            codePoint: bar._paused ? FontIcons.resume : FontIcons.pause
            onClicked: if (bar.dataLoggerPresenter) bar.dataLoggerPresenter.paused = !bar.dataLoggerPresenter.paused
        }
        KvText {
            objectName: "telemetryStatus"
            anchors.verticalCenter: parent.verticalCenter
            text: bar._telemetryConnected
                  ? qsTr("Telemetry [%1] %2 kbit/s").arg(bar.telemetryClient.username)
                                                    .arg((bar.telemetryClient.dataRateBitPerSecond / 1000).toFixed(2))
                  : qsTr("Telemetry Disconnected")
            color: bar._stateColor(bar._telemetryConnected)
        }
        KvFontIcon {
            anchors.verticalCenter: parent.verticalCenter
            width: 24
            height: 24
            codePoint: FontIcons.cell_tower
            color: bar._stateColor(bar._telemetryConnected)
        }
        KvText {
            objectName: "voiceStatus"
            anchors.verticalCenter: parent.verticalCenter
            text: bar._voiceConnected ? qsTr("Voice Connected [%1]").arg(bar.voiceClient.voiceUsername)
                                      : qsTr("Voice Disconnected")
            color: bar._stateColor(bar._voiceConnected)
        }
        KvFontIcon {
            objectName: "voiceIcon"
            anchors.verticalCenter: parent.verticalCenter
            width: 24
            height: 24
            codePoint: FontIcons.mic
            color: bar._stateColor(bar.voiceClient !== null && bar.voiceClient.voiceActivityDetected)
        }
        KvText {
            objectName: "chatStatus"
            anchors.verticalCenter: parent.verticalCenter
            text: bar._chatConnected ? qsTr("Chat Connected [%1]").arg(bar.textClient.textUsername)
                                     : qsTr("Chat Disconnected")
            color: bar._stateColor(bar._chatConnected)
        }
        KvFontIcon {
            anchors.verticalCenter: parent.verticalCenter
            width: 24
            height: 24
            codePoint: FontIcons.chat
            color: bar._stateColor(bar._chatConnected)
        }
        KvFontIconButton {
            objectName: "chatButton"
            width: 40
            height: parent.height
            codePoint: FontIcons.chat_add_on
            toolTipText: qsTr("Open Chat Console")
            onClicked: bar.chatRequested()
        }
    }
}
