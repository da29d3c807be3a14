import QtQuick
import QtQuick.Controls.Basic

MenuBar {
    id: control

    delegate: MenuBarItem {
        id: item

        opacity: enabled ? Style.opacityEnabled : Style.opacityDisabled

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
    }

    background: Rectangle {
        color: Style.menuBackgroundColour
    }
}
