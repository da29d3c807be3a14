import QtQuick
import QtQuick.Layouts
import Korvan.UIComponents 1.0

// Pause, the three services' states, and the chat button, right-aligned.
// When the bar is too narrow for them, the state texts are cut short.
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

    clip: true
    gradient: Gradient {
        orientation: Gradient.Horizontal
        GradientStop { position: 0; color: "black" }
        GradientStop { position: 1; color: Style.colorLayer2 }
    }

    // Whole pixels: a layout that cuts the fraction off would cut the text.
    component StateText: KvText {
        Layout.fillWidth: true
        Layout.minimumWidth: 0
        Layout.preferredWidth: Math.ceil(implicitWidth)
        Layout.maximumWidth: Math.ceil(implicitWidth)
        elide: Text.ElideRight
    }

    RowLayout {
        anchors.fill: parent
        anchors.margins: Style.dimensionPadding
        spacing: Style.dimensionPadding

        Item {
            Layout.fillWidth: true
        }
        KvFontIconButton {
            objectName: "pauseButton"
            Layout.preferredWidth: 40
            Layout.fillHeight: true
            codePoint: bar._paused ? FontIcons.resume : FontIcons.pause
            onClicked: if (bar.dataLoggerPresenter) bar.dataLoggerPresenter.paused = !bar.dataLoggerPresenter.paused
        }
        StateText {
            objectName: "telemetryStatus"
            text: bar._telemetryConnected
                  ? qsTr("Telemetry [%1] %2 kbit/s").arg(bar.telemetryClient.username)
                                                    .arg((bar.telemetryClient.dataRateBitPerSecond / 1000).toFixed(2))
                  : qsTr("Telemetry Disconnected")
            color: bar._stateColor(bar._telemetryConnected)
        }
        KvFontIcon {
            Layout.preferredWidth: 24
            Layout.preferredHeight: 24
            codePoint: FontIcons.cell_tower
            color: bar._stateColor(bar._telemetryConnected)
        }
        StateText {
            objectName: "voiceStatus"
            text: bar._voiceConnected ? qsTr("Voice Connected [%1]").arg(bar.voiceClient.voiceUsername)
                                      : qsTr("Voice Disconnected")
            color: bar._stateColor(bar._voiceConnected)
        }
        KvFontIcon {
            objectName: "voiceIcon"
            Layout.preferredWidth: 24
            Layout.preferredHeight: 24
            codePoint: FontIcons.mic
            color: bar._stateColor(bar.voiceClient !== null && bar.voiceClient.voiceActivityDetected)
        }
        StateText {
            objectName: "chatStatus"
            text: bar._chatConnected ? qsTr("Chat Connected [%1]").arg(bar.textClient.textUsername)
                                     : qsTr("Chat Disconnected")
            color: bar._stateColor(bar._chatConnected)
        }
        KvFontIcon {
            Layout.preferredWidth: 24
            Layout.preferredHeight: 24
            codePoint: FontIcons.chat
            color: bar._stateColor(bar._chatConnected)
        }
        KvFontIconButton {
            objectName: "chatButton"
            Layout.preferredWidth: 40
            Layout.fillHeight: true
            codePoint: FontIcons.chat_add_on
            toolTipText: qsTr("Open Chat Console")
            onClicked: bar.chatRequested()
        }
    }
}
