import QtQuick
import QtQuick.Controls.Basic
import Korvan.UIComponents 1.0

// The floating chat console of a window: the conversation of textClient and
// a line to send from.
Rectangle {
    id: overlay

    property bool showChat: false
    property int initialX: 100
    property int initialY: 100
    property int windowWidth: 400
    property int windowHeight: 500
    property var textClient: null
    property bool collapsed: false
    readonly property alias input: messageInput
    readonly property alias messages: list
    // Sending waits for the connection; the typed text stays until it went out.
    readonly property bool _canSend: textClient !== null && textClient.connected
                                     && messageInput.text.trim().length > 0

    function send() {
        if (!_canSend || !textClient.sendMessage(messageInput.text))
            return
        messageInput.text = ""
        messageInput.forceActiveFocus()
    }

    x: initialX
    y: initialY
    z: 10
    width: windowWidth
    height: collapsed ? 40 : windowHeight
    color: "#1e1e1e"
    border.width: 1
    border.color: "#3d3d3d"
    radius: 4
    clip: true
    opacity: showChat ? 1 : 0
    visible: opacity > 0
    enabled: showChat

    Behavior on opacity { NumberAnimation { duration: 150 } }

    Rectangle {
        id: titleBar
        width: parent.width
        height: 40
        color: "#2d2d2d"

        MouseArea {
            id: titleDrag
            property point pressPoint

            anchors.fill: parent
            onPressed: mouse => pressPoint = Qt.point(mouse.x, mouse.y)
            onPositionChanged: mouse => {
                overlay.x += mouse.x - pressPoint.x
                overlay.y += mouse.y - pressPoint.y
            }
        }
        KvText {
            anchors.left: parent.left
            anchors.leftMargin: 12
            anchors.verticalCenter: parent.verticalCenter
            text: qsTr("Chat")
            font.pixelSize: 14
            font.bold: true
            color: overlay.textClient && overlay.textClient.connected ? Style.colorPrimary : "#999999"
        }
        Row {
            anchors.right: parent.right
            anchors.rightMargin: 8
            anchors.verticalCenter: parent.verticalCenter

            KvFontIconButton {
                objectName: "chatCollapse"
                width: 32
                height: 32
                backgroundColor: "transparent"
                codePoint: overlay.collapsed ? FontIcons.unfold_more : FontIcons.unfold_less
                onClicked: overlay.collapsed = !overlay.collapsed
            }
            KvFontIconButton {
                objectName: "chatClose"
                width: 32
                height: 32
                backgroundColor: "transparent"
                codePoint: FontIcons.close
                onClicked: overlay.showChat = false
            }
        }
    }

    Rectangle {
        anchors.top: titleBar.bottom
        anchors.bottom: inputArea.top
        width: parent.width
        visible: !overlay.collapsed
        color: "#252525"

        ListView {
            id: list
            objectName: "chatMessages"
            anchors.fill: parent
            anchors.margins: 8
            spacing: 4
            clip: true
            model: overlay.textClient ? overlay.textClient.messageHistory : null
            ScrollBar.vertical: KvScrollBar { policy: ScrollBar.AlwaysOn }

            // After the view has taken in the new rows.
            onCountChanged: Qt.callLater(() => {
                currentIndex = count - 1
                positionViewAtEnd()
            })

            delegate: Item {
                id: message

                required property var model
                required property int index
                readonly property bool own: model.isOwn === true
                readonly property alias bubble: bubble
                // The time the message arrived, kept by the model.
                readonly property string timeText: model.arrivalTime !== undefined && model.arrivalTime !== null
                                                   ? Qt.formatTime(new Date(model.arrivalTime), "hh:mm") : ""

                width: ListView.view.width - 14
                height: bubble.height

                Rectangle {
                    id: bubble
                    anchors.right: message.own ? parent.right : undefined
                    anchors.left: message.own ? undefined : parent.left
                    width: content.width + 12
                    height: content.height + 12
                    radius: 12
                    color: message.own ? Style.colorPrimary : "#333333"

                    Column {
                        id: content
                        x: 6
                        y: 6
                        spacing: 2

                        KvText {
                            objectName: "chatSender"
                            visible: !message.own
                            text: message.model.senderName
                            font.pixelSize: 10
                            font.bold: true
                            color: "#dddddd"
                        }
                        KvText {
                            id: body
                            objectName: "chatText"
                            width: Math.min(implicitWidth, 200)
                            text: message.model.messageText
                            font.pixelSize: 12
                            wrapMode: Text.WordWrap
                            color: message.own ? "#ffffff" : "#e0e0e0"
                        }
                        KvText {
                            objectName: "chatTime"
                            width: Math.max(body.width, implicitWidth)
                            horizontalAlignment: Text.AlignRight
                            text: message.timeText
                            font.pixelSize: 9
                            color: message.own ? Qt.rgba(1, 1, 1, 0.7) : "#666666"
                        }
                    }
                }
            }
        }
    }

    Rectangle {
        id: inputArea
        anchors.bottom: parent.bottom
        width: parent.width
        height: 50
        visible: !overlay.collapsed
        color: "#2d2d2d"
        border.color: "#3d3d3d"

        Row {
            anchors.fill: parent
            anchors.margins: 8
            spacing: 8

            KvTextInput {
                id: messageInput
                objectName: "chatInput"
                width: parent.width - sendButton.width - parent.spacing
                height: 34
                placeholderText: overlay.textClient && overlay.textClient.connected ? "" : qsTr("Chat not connected")
                onAccepted: overlay.send()
            }
            KvButton {
                id: sendButton
                objectName: "chatSend"
                width: 60
                height: 36
                text: qsTr("Send")
                enabled: overlay._canSend
                onClicked: overlay.send()
            }
        }
    }
}
