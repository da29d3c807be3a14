import QtQuick
import Korvan.UIComponents 1.0

// A menu entry that shows whether it is the current choice; choosing it does
// not change that by itself, the chosen signal's receiver does.
KvMenuItem {
    id: item

    property bool current: false

    signal chosen

    checkable: true
    radio: true
    checked: current
    onTriggered: {
        chosen()
        checked = Qt.binding(() => item.current)
    }
}
