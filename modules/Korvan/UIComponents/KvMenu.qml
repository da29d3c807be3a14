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
    delegate: KvMenuItem {}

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
