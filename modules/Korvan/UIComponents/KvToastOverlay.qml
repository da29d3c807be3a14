import QtQuick
import Korvan 1.0

// Shows the toasts ToastManager announces, bottom right, and keeps a log of
// the warnings and errors among them.
Item {
    id: overlay

    readonly property int maximumToasts: 5
    readonly property int maximumLogEntries: 50
    readonly property int defaultDurationMs: 6000
    property int unreadCount: 0
    // Distance of the bell and its log panel from the right edge; a scene
    // moves them off a control that sits in the bottom-right corner.
    property real bellRightMargin: Style.toastMargin
    readonly property alias toasts: toastModel
    readonly property alias log: logPanel.entries
    readonly property alias logOpen: logPanel.visible

    function accentColor(type) {
        switch (type) {
        case ToastManager.Success: return Style.colorGood
        case ToastManager.Warning: return Style.colorWarning
        case ToastManager.Error: return Style.colorError
        default: return Style.colorToastInfo
        }
    }

    function iconFor(type) {
        switch (type) {
        case ToastManager.Success: return FontIcons.check_circle
        case ToastManager.Warning: return FontIcons.warning
        case ToastManager.Error: return FontIcons.error
        default: return FontIcons.info
        }
    }

    function showToast(message, type, durationMs) {
        while (toastModel.count >= maximumToasts)
            toastModel.remove(0)
        toastModel.append({
            message: String(message),
            type: type,
            durationMs: durationMs > 0 ? durationMs : defaultDurationMs,
            key: Date.now().toString() + Math.random().toString()
        })
        if (type === ToastManager.Warning || type === ToastManager.Error) {
            logPanel.add(message, type)
            if (!logPanel.visible)
                ++unreadCount
        }
    }

    function removeToast(key) {
        for (let i = 0; i < toastModel.count; ++i) {
            if (toastModel.get(i).key === key) {
                toastModel.remove(i)
                return
            }
        }
    }

    function toggleLog() {
        logPanel.visible = !logPanel.visible
        if (logPanel.visible)
            unreadCount = 0
    }

    z: 999

    ListModel { id: toastModel }

    Column {
        id: stack
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.rightMargin: Style.toastMargin
        anchors.bottomMargin: Style.toastBottomMargin
        width: Style.toastWidth
        spacing: Style.toastSpacing

        // The others move to their places; a new card enters by itself.
        move: Transition {
            NumberAnimation { property: "y"; duration: 200; easing.type: Easing.OutQuad }
        }

        Repeater {
            model: toastModel

            delegate: KvToastCard {
                readonly property string key: model.key

                width: stack.width
                message: model.message
                durationMs: model.durationMs
                accent: overlay.accentColor(model.type)
                iconCodePoint: overlay.iconFor(model.type)
                onDismissed: overlay.removeToast(key)
            }
        }
    }

    Item {
        id: bell
        objectName: "notificationBell"
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.rightMargin: overlay.bellRightMargin
        anchors.bottomMargin: 8
        width: Style.notificationBellSize
        height: Style.notificationBellSize

        KvFontIcon {
            anchors.centerIn: parent
            width: Style.toastIconSize
            height: Style.toastIconSize
            codePoint: FontIcons.notifications
            color: bellMouse.containsMouse ? Style.colorForeground
                                           : overlay.unreadCount > 0 ? Style.colorWarning : Style.colorForegroundDisabled
        }
        Rectangle {
            anchors.right: parent.right
            anchors.top: parent.top
            width: Style.notificationBadgeSize
            height: Style.notificationBadgeSize
            radius: Style.notificationBadgeSize / 2
            visible: overlay.unreadCount > 0
            color: Style.colorError

            KvText {
                objectName: "unreadBadge"
                anchors.centerIn: parent
                text: overlay.unreadCount > 9 ? "9+" : String(overlay.unreadCount)
                color: Style.colorNotificationBadgeText
                font.pixelSize: Style.notificationBadgeFontSizePx
                font.bold: true
            }
        }
        MouseArea {
            id: bellMouse
            anchors.fill: parent
            hoverEnabled: true
            onClicked: overlay.toggleLog()
        }
    }

    KvNotificationLog {
        id: logPanel
        anchors.right: parent.right
        anchors.bottom: bell.top
        anchors.rightMargin: overlay.bellRightMargin
        maximumEntries: overlay.maximumLogEntries
        visible: false
    }

    Connections {
        target: ToastManager
        function onToastRequested(message, type, durationMs) {
            overlay.showToast(message, type, durationMs)
        }
    }
}
