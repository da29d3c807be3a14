import QtQuick

// Text in the foreground colour. Plain text by default: names and messages
// often come from outside and must not be read as markup.
Text {
    color: Style.colorForeground
    textFormat: Text.PlainText
    font.pixelSize: Style.fontSizeNormalPx
}
