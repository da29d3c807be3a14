import QtQuick
import Korvan.UIComponents 1.0

// Stands in for the page until it is built: an empty page of this kind.
Rectangle {
    property int uiLayer: 0
    property string settingsExtraKey: ""

    objectName: "DataLoggingView"
    color: Style.colorLayers[uiLayer]
}
