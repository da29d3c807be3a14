import QtQuick
import QtQuick.Controls.Basic
import Korvan.UIComponents 1.0

// A modal settings dialog: closes on Escape or its close button only, and
// scrolls its view when the window is shorter than the view.
KvPopup {
    id: dialog

    property Component view: null
    property int preferredWidth: 600
    property int preferredHeight: 400
    readonly property Item viewItem: contentItem.item ? contentItem.item.viewItem : null

    width: parent ? Math.min(preferredWidth, parent.width) : preferredWidth
    height: parent ? Math.min(preferredHeight, parent.height) : preferredHeight
    closePolicy: Popup.CloseOnEscape

    deferredContentItem: Component {
        Flickable {
            readonly property alias viewItem: viewLoader.item

            clip: true
            contentWidth: width
            contentHeight: viewLoader.height
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: KvScrollBar { policy: ScrollBar.AsNeeded }

            Loader {
                id: viewLoader
                width: parent.width
                sourceComponent: dialog.view
            }
        }
    }
}
