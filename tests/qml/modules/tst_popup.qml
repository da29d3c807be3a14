import QtQuick
import QtTest
import Korvan.UIComponents

Item {
    id: root
    width: 600
    height: 400

    property int created: 0
    property int destroyed: 0

    Component {
        id: content
        Rectangle {
            color: "red"
            Component.onCompleted: ++root.created
            Component.onDestruction: ++root.destroyed
        }
    }

    KvPopup {
        id: popup
        deferredContentItem: content
    }

    KvPopup {
        id: framed
        deferredContentItem: Component { Rectangle { color: "red" } }
    }

    TestCase {
        name: "KvPopup"
        when: windowShown

        function test_contentLivesWhileOpen() {
            compare(root.created, 0, "nothing is created before the first open")
            for (let round = 1; round <= 2; ++round) {
                popup.open()
                tryCompare(root, "created", round)
                compare(root.destroyed, round - 1)
                popup.close()
                tryCompare(root, "destroyed", round)
            }
        }

        function test_placement() {
            popup.open()
            tryCompare(popup, "opened", true)
            compare(popup.width, root.width * 0.75)
            compare(popup.height, root.height * 0.75)
            compare(popup.x, (root.width - popup.width) / 2)
            keyClick(Qt.Key_Escape)
            tryCompare(popup, "opened", false)
        }

        function test_closeButtonAndEscape() {
            framed.open()
            tryCompare(framed, "opened", true)
            const button = findChild(framed.background, "popupCloseButton")
            mouseClick(button)
            tryCompare(framed, "visible", false)
            // Escape closes even while the button has the focus.
            framed.open()
            tryCompare(framed, "opened", true)
            button.forceActiveFocus()
            verify(button.activeFocus)
            keyClick(Qt.Key_Escape)
            tryCompare(framed, "visible", false)
        }

        function test_contentDrawnOverTheBackground() {
            framed.open()
            tryCompare(framed, "opened", true)
            tryVerify(() => framed.contentItem.item !== null)
            const content = framed.contentItem
            const image = grabImage(content.parent)
            compare(image.pixel(content.x + content.width / 2, content.y + content.height / 2), Qt.color("red"))
            framed.close()
            tryCompare(framed, "visible", false)
        }
    }
}
