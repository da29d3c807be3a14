import QtQuick
import QtQuick.Controls.Basic

ToolTip {
    id: control

    delay: 250

    contentItem: KvText {
        text: control.text
        font: control.font
        wrapMode: Text.Wrap
    }

    background: Rectangle {
        color: Style.colorBackground
        border.color: Style.colorBorderAlt
    }
}
