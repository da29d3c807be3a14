import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T

// A modal popup over the window. Its deferred content exists only while it is open.
Popup {
    id: popup

    property Component deferredContentItem: null
    property int borderWidth: 1
    // The popup takes channel rows dragged from the live panels: its shade
    // leaves their rows free, so a press there starts a drag instead of
    // closing the popup.
    property bool takesLiveDrags: false

    // True when point of item lies on a live panel's drag area.
    function _onLiveDragSource(item, point) {
        if (!takesLiveDrags)
            return false
        for (const source of CommonComponentsSharedGlobals.liveDragSources) {
            if (!source.visible || !source.enabled)
                continue
            const p = source.mapFromItem(item, point.x, point.y)
            if (p.x >= 0 && p.y >= 0 && p.x < source.width && p.y < source.height)
                return true
        }
        return false
    }

    parent: T.Overlay.overlay
    anchors.centerIn: parent
    width: parent ? parent.width * 0.75 : 400
    height: parent ? parent.height * 0.75 : 300
    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    padding: 6
    rightPadding: 6 + 40

    // Qt neither blocks nor closes on a press outside the shade.
    T.Overlay.modal: Rectangle {
        id: shade
        color: Qt.rgba(popup.palette.shadow.r, popup.palette.shadow.g, popup.palette.shadow.b, 0.5)
        containmentMask: QtObject {
            function contains(point: point): bool {
                return !popup._onLiveDragSource(shade, point)
            }
        }
    }

    // Focus passes into the content, so an item there that asks for focus
    // gets it when the popup opens.
    contentItem: Loader {
        z: 1
        focus: true
        asynchronous: true
        active: popup.opened && popup.deferredContentItem !== null
        sourceComponent: popup.deferredContentItem
    }

    // Qt hands a press to the popup item, which takes every press, before its
    // children with a negative z, as a background has by default: above the
    // popup item, the close button gets its clicks; the content stays above.
    background: Rectangle {
        z: 0.5
        color: Style.colorBackground
        border.width: popup.borderWidth
        border.color: Style.colorForegroundActive

        KvFontIconButton {
            objectName: "popupCloseButton"
            anchors.top: parent.top
            anchors.right: parent.right
            anchors.margins: 2
            width: 36
            height: 36
            codePoint: FontIcons.close
            // Clicking it leaves the focus in the content, where it is
            // again when the popup reopens.
            focusPolicy: Qt.NoFocus
            onClicked: popup.close()
        }
    }
}
