import QtQuick
import Korvan.UIComponents 1.0

// A titled box on layer uiLayer; its content stacks in a column.
Rectangle {
    id: panel

    property string label: ""
    property font font
    property int uiLayer: 1
    property bool growToFitContents: true
    default property alias content: column.data

    implicitWidth: Math.max(heading.implicitWidth, column.implicitWidth + 12)
    implicitHeight: heading.height + column.implicitHeight + 12
    height: growToFitContents ? implicitHeight : undefined
    color: Style.colorLayers[Math.min(uiLayer, Style.colorLayers.length - 1)]
    border.width: 1
    border.color: Style.colorBorder
    opacity: enabled ? 1 : 0.5

    Rectangle {
        id: heading
        width: parent.width
        height: headingText.implicitHeight + Style.dimensionPadding * 2
        implicitWidth: headingText.implicitWidth + 12
        color: Style.colorLayers[Math.min(panel.uiLayer + 1, Style.colorLayers.length - 1)]
        border.width: 1
        border.color: Style.colorBorder

        KvText {
            id: headingText
            anchors.centerIn: parent
            text: panel.label
            font.family: panel.font.family
            font.pixelSize: Style.fontSizeHeaderPx
        }
    }

    Column {
        id: column
        anchors.top: heading.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.margins: 6
        spacing: Style.dimensionSpacing
    }
}
