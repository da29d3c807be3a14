import QtQuick
import QtQuick.Controls.Basic

// Reopened, it highlights the entry that was highlighted last.
Menu {
    id: control

    property bool rememberPosition: true
    property int lastIndex: -1
    // The glyph of this menu's entry in its parent menu.
    property string iconName: ""

    padding: 2
    // The entries that open submenus. Qt opens a submenu on hover only when
    // the hovered entry becomes the current one, and the entry highlighted
    // again on reopening already is: such an entry opens its submenu itself,
    // after Qt's own hover delay.
    delegate: KvMenuItem {
        id: subMenuEntry

        onHoveredChanged: {
            if (hovered && highlighted && subMenu && !subMenu.visible)
                hoverTimer.restart()
            else if (!hovered)
                hoverTimer.stop()
        }

        Timer {
            id: hoverTimer
            interval: 225
            onTriggered: {
                if (subMenuEntry.hovered && subMenuEntry.highlighted)
                    subMenuEntry.subMenu.open()
            }
        }
    }

    onCurrentIndexChanged: {
        if (currentIndex >= 0)
            lastIndex = currentIndex
    }
    onOpened: {
        if (rememberPosition && lastIndex >= 0 && lastIndex < count)
            currentIndex = lastIndex
    }

    background: Rectangle {
        implicitWidth: 270
        implicitHeight: 30
        color: Style.menuBackgroundColour
        border.color: Style.colorBorder
    }
}
