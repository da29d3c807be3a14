pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Korvan 1.0
import Korvan.UIComponents 1.0

// One grid of the client layout: its components in rows of `columns` cells.
Rectangle {
    id: grid

    required property string path

    readonly property var _config: typeof config !== "undefined" ? config : null
    // A grid whose column count was never set still lays out one column.
    readonly property int columns: Math.max(1, gridModel.valid && gridModel.data ? gridModel.data.columns : 1)
    readonly property alias cells: cellRepeater

    color: Style.colorLayers[2]

    ConfigModel {
        id: gridModel
        root: grid._config ? grid._config.clientRoot : null
        path: grid.path
    }

    ConfigListModel {
        id: componentList
        root: grid._config ? grid._config.clientRoot : null
        path: grid.path.length > 0 ? grid.path + ".components" : ""
    }

    GridLayout {
        anchors.fill: parent
        columns: grid.columns
        rowSpacing: Style.dimensionPadding
        columnSpacing: Style.dimensionPadding

        Repeater {
            id: cellRepeater
            model: componentList

            Rectangle {
                id: cell

                required property string path
                readonly property alias component: loader

                // Equal preferred sizes: every cell gets the same share.
                Layout.fillWidth: true
                Layout.fillHeight: true
                Layout.preferredWidth: 1
                Layout.preferredHeight: 1
                color: Style.colorBackground

                ComponentLoader {
                    id: loader
                    anchors.fill: parent
                    anchors.margins: 6
                    path: cell.path
                    uiLayer: 2
                    dynamicFontSize: true
                }
            }
        }
    }
}
