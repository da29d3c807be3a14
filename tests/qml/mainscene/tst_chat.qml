import QtQuick
import QtTest
import "qrc:/qml/views"
import "Find.js" as Find

// The chat overlay: what is sent, how bubbles look, and what hiding keeps.
Item {
    id: root
    width: 1000
    height: 800

    property int clicksBelow: 0

    MouseArea {
        anchors.fill: parent
        onClicked: ++root.clicksBelow
    }

    ChatOverlay {
        id: chat
        initialX: 500
        initialY: 80
        textClient: standIns.textClient
    }

    TestCase {
        name: "ChatOverlay"
        when: windowShown

        function init() {
            failOnWarning(/.*/)
            chat.showChat = true
            tryCompare(chat, "opacity", 1)
            standIns.textClient.sent = []
            standIns.textClient.connected = true
            standIns.textClient.messageHistory.clear()
        }

        function test_send_rules_data() {
            return [
                { tag: "text", typed: "hello", sent: ["hello"] },
                { tag: "blanks around text kept", typed: "  hi there ", sent: ["  hi there "] },
                { tag: "blanks only", typed: "   ", sent: [] },
                { tag: "empty", typed: "", sent: [] },
            ]
        }

        function test_send_rules(data) {
            chat.input.text = data.typed
            mouseClick(findChild(chat, "chatSend"))
            compare(standIns.textClient.sent, data.sent)
            compare(chat.input.text, data.sent.length > 0 ? "" : data.typed)
            chat.input.text = ""
        }

        function test_return_sends_and_keeps_focus() {
            chat.input.forceActiveFocus()
            wait(0) // the field selects its text once it has the focus
            keyClick("o")
            keyClick("k")
            keyClick(Qt.Key_Return)
            compare(standIns.textClient.sent, ["ok"])
            verify(chat.input.activeFocus)
        }

        // Typed while disconnected, the text stays until the chat is connected.
        function test_text_waits_for_the_connection() {
            standIns.textClient.connected = false
            const send = findChild(chat, "chatSend")
            chat.input.forceActiveFocus()
            wait(0)
            keyClick("h")
            keyClick("i")
            keyClick(Qt.Key_Return)
            mouseClick(send)
            compare(standIns.textClient.sent, [])
            compare(chat.input.text, "hi")
            verify(!send.enabled)
            standIns.textClient.connected = true
            verify(send.enabled)
            mouseClick(send)
            compare(standIns.textClient.sent, ["hi"])
            compare(chat.input.text, "")
        }

        function test_nothing_is_sent_without_a_client() {
            chat.textClient = null
            chat.input.text = "hello"
            chat.send()
            compare(chat.input.text, "hello")
            chat.textClient = standIns.textClient
            chat.input.text = ""
        }

        function test_bubbles() {
            const arrived = new Date(2026, 0, 5, 7, 4, 30)
            standIns.textClient.messageHistory.append({ senderName: "Bob", messageText: "<i>hi</i>", isOwn: false,
                                                        arrivalTime: arrived.getTime() })
            standIns.textClient.messageHistory.append({ senderName: "Me", messageText: "hello", isOwn: true,
                                                        arrivalTime: arrived.getTime() + 60000 })
            tryCompare(chat.messages, "count", 2)
            tryCompare(chat.messages, "currentIndex", 1)
            chat.messages.forceLayout()
            const other = chat.messages.itemAtIndex(0)
            const own = chat.messages.itemAtIndex(1)
            compare(other.bubble.x, 0)
            compare(own.bubble.x + own.bubble.width, own.width)
            const senders = Find.all(other, "chatSender")
            verify(senders[0].visible)
            compare(senders[0].text, "Bob")
            verify(!Find.all(own, "chatSender")[0].visible)
            const text = Find.all(other, "chatText")[0]
            compare(text.textFormat, Text.PlainText)
            compare(text.text, "<i>hi</i>")
            compare(Find.all(other, "chatTime")[0].text, "07:04")
            compare(Find.all(own, "chatTime")[0].text, "07:05")
        }

        function test_hiding_keeps_position_and_collapse() {
            mouseDrag(chat, 60, 20, -100, 50)
            const moved = Qt.point(chat.x, chat.y)
            verify(moved.x < 500 && moved.y > 80)
            mouseClick(findChild(chat, "chatCollapse"))
            compare(chat.height, 40)
            chat.input.text = "draft"
            mouseClick(findChild(chat, "chatClose"))
            verify(!chat.showChat)
            tryCompare(chat, "visible", false)
            chat.showChat = true
            tryCompare(chat, "opacity", 1)
            compare(Qt.point(chat.x, chat.y), moved)
            compare(chat.height, 40)
            compare(chat.input.text, "draft")
            mouseClick(findChild(chat, "chatCollapse"))
            compare(chat.height, 500)
            chat.input.text = ""
            chat.x = 500
            chat.y = 80
        }

        function test_hidden_overlay_lets_clicks_through() {
            chat.showChat = false
            tryCompare(chat, "visible", false)
            root.clicksBelow = 0
            mouseClick(root, chat.x + 100, chat.y + 100)
            compare(root.clicksBelow, 1)
        }
    }
}
