import QtQuick
import Korvan.UIComponents 1.0

// Stands in for the page until it is built: an empty page of this kind.
Rectangle {
    objectName: "DataGridView"
    color: Style.colorLayers[1]
}
