import QtQuick
import QtQuick.Controls.Basic

// Shown when always on, or when the content is larger than the view.
ScrollBar {
    id: control

    property int gutterSize: 12

    readonly property bool _shown: policy === ScrollBar.AlwaysOn || (policy === ScrollBar.AsNeeded && size < 1.0)

    implicitWidth: orientation === Qt.Vertical ? (_shown ? gutterSize : 0) : 100
    implicitHeight: orientation === Qt.Horizontal ? (_shown ? gutterSize : 0) : 100
    visible: _shown
    padding: 0

    contentItem: Rectangle {
        radius: 2
        color: control.hovered ? Style.colorPrimary : Qt.darker(Style.colorForeground, 2)
    }

    background: Rectangle {
        radius: 2
        color: Qt.lighter(Style.colorBackground, 2)
    }
}
