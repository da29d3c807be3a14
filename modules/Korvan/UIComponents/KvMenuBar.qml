import QtQuick
import QtQuick.Controls.Basic

MenuBar {
    id: control

    delegate: MenuBarItem {
        id: item

        // Set while a click on this title opens or closes its menu.
        property bool _toggling: false

        opacity: enabled ? Style.opacityEnabled : Style.opacityDisabled

        onTriggered: {
            _toggling = true
            Qt.callLater(() => item._toggling = false)
        }

        contentItem: KvText {
            text: item.text
            font: item.font
            color: item.highlighted ? Style.colorPrimary : Style.colorForeground
            horizontalAlignment: Text.AlignLeft
            verticalAlignment: Text.AlignVCenter
        }

        background: Rectangle {
            color: item.highlighted ? Style.menuHighlightColour : "transparent"
        }

        // A menu that closes while the pointer rests on its title, other than
        // by a click on the title (Escape, a choice in a submenu), stays
        // marked open in the menu bar: the next click would only clear the
        // mark, and hovering another title would open that menu. One more
        // toggle of the closed menu clears the mark at once.
        Connections {
            target: item.menu
            function onAboutToHide() {
                if (!item._toggling && item.hovered && item.highlighted)
                    Qt.callLater(() => item.triggered())
            }
        }
    }

    background: Rectangle {
        color: Style.menuBackgroundColour
    }
}
