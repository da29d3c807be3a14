import QtQuick
import QtTest
import Korvan 1.0
import Korvan.UIComponents 1.0
import "Find.js" as Find

// The toast overlay: at most five toasts, expiry and closing by key, the log
// of warnings and errors with its unread count.
Item {
    id: root
    width: 800
    height: 600

    KvToastOverlay {
        id: overlay
        anchors.fill: parent
    }

    TestCase {
        name: "Toasts"
        when: windowShown

        function init() {
            failOnWarning(/.*/)
        }

        function cleanup() {
            overlay.toasts.clear()
            overlay.log.clear()
            if (overlay.logOpen)
                overlay.toggleLog()
            overlay.unreadCount = 0
        }

        function messages() {
            const list = []
            for (let i = 0; i < overlay.toasts.count; ++i)
                list.push(overlay.toasts.get(i).message)
            return list
        }

        function test_a_sixth_toast_removes_the_oldest() {
            for (let i = 1; i <= 6; ++i)
                ToastManager.show("t" + i, ToastManager.Info, 60000)
            compare(messages(), ["t2", "t3", "t4", "t5", "t6"])
        }

        function test_durations() {
            overlay.showToast("zero", 3, 0)
            overlay.showToast("negative", 3, -5)
            ToastManager.show("default")
            for (let i = 0; i < 3; ++i)
                compare(overlay.toasts.get(i).durationMs, 6000)
        }

        function test_expiry_and_close_remove_the_right_toast() {
            overlay.showToast("expires", 0, 1000)
            overlay.showToast("stays", 0, 60000)
            overlay.showToast("closed", 0, 60000)
            tryCompare(overlay.toasts, "count", 3)
            const closeGlyphs = Find.all(overlay, "toastClose")
            const closed = closeGlyphs.find(glyph => glyph.parent.message === "closed")
            tryVerify(() => closed.parent.transform[0].x === 0 && closed.parent.opacity === 1)
            // The click may come before or after the first toast expires: either
            // way it removes its own toast and nothing else.
            mouseClick(closed)
            verify(messages().indexOf("closed") < 0)
            verify(messages().indexOf("stays") >= 0)
            tryCompare(overlay.toasts, "count", 1, 10000)
            compare(messages(), ["stays"])
        }

        function test_log_keeps_warnings_and_errors() {
            ToastManager.show("ok", ToastManager.Success)
            ToastManager.show("note", ToastManager.Info)
            ToastManager.show("careful", ToastManager.Warning)
            ToastManager.show("broken", ToastManager.Error)
            overlay.showToast("odd type", 7, 1000)
            compare(overlay.log.count, 2)
            compare(overlay.log.get(0).message, "careful")
            compare(overlay.log.get(1).message, "broken")
            verify(/^\d\d:\d\d:\d\d$/.test(overlay.log.get(0).time))
            compare(overlay.unreadCount, 2)
            compare(overlay.accentColor(7), Qt.color("#4fc3f7"))
            compare(overlay.iconFor(7), FontIcons.info)
        }

        function test_unread_badge_and_opening_the_log() {
            const badge = findChild(overlay, "unreadBadge")
            for (let i = 1; i <= 9; ++i)
                overlay.showToast("w" + i, 1, 60000)
            compare(badge.text, "9")
            overlay.showToast("w10", 2, 60000)
            compare(badge.text, "9+")
            mouseClick(findChild(overlay, "notificationBell"))
            verify(overlay.logOpen)
            compare(overlay.unreadCount, 0)
            overlay.showToast("seen", 2, 60000)
            compare(overlay.unreadCount, 0)
            mouseClick(findChild(overlay, "clearLog"))
            compare(overlay.log.count, 0)
        }

        function test_log_keeps_fifty() {
            for (let i = 0; i < 52; ++i)
                overlay.showToast("e" + i, 2, 60000)
            compare(overlay.log.count, 50)
            compare(overlay.log.get(0).message, "e2")
        }

        function test_messages_are_plain_text() {
            overlay.showToast("<b>bold</b><img src='x.png'>", 2, 60000)
            const texts = Find.all(overlay, "toastMessage")
            compare(texts[0].textFormat, Text.PlainText)
            compare(texts[0].text, "<b>bold</b><img src='x.png'>")
        }
    }
}
