import QtQuick
import QtQuick.Controls.Basic
import Korvan.UIComponents 1.0
import "WindowSettings.js" as WindowSettings

// The window's page, or two side by side, as its layout setting names.
Rectangle {
    id: area

    property string layout: ""
    property var settings: null
    property int windowIndex: 0
    // The pages by kind; tests give stand-ins.
    property Component gridPage: Component { DataGridView {} }
    property Component plotsPage: Component { DataLoggingView {} }
    property Component trackPage: Component { TrackView {} }
    readonly property Item page: loader.item

    // The split layouts: left page, right page, the suffix of the left width
    // key and the settings key suffix of the right page.
    readonly property var _splits: ({
        "track+grid": { left: trackPage, right: gridPage, widthKey: "TrackPlusGridLeftWidth", rightKey: "" },
        "plot+grid": { left: plotsPage, right: gridPage, widthKey: "PlotPlusGridLeftWidth", rightKey: "" },
        "plot+plot": { left: plotsPage, right: plotsPage, widthKey: "PlotPlusPlotLeftWidth", rightKey: "plot+plot" }
    })
    readonly property var _singles: ({ "grid": gridPage, "plots": plotsPage, "track": trackPage })

    color: Style.colorBackground

    Loader {
        id: loader
        anchors.fill: parent
        sourceComponent: area._singles[area.layout] !== undefined ? area._singles[area.layout]
                       : area._splits[area.layout] !== undefined ? splitComponent : null
    }

    Component {
        id: splitComponent

        KvSplitView {
            id: split

            readonly property var spec: area._splits[area.layout]
            readonly property string widthKey: "windowType" + area.windowIndex + spec.widthKey
            readonly property alias leftPage: leftLoader.item
            readonly property alias rightPage: rightLoader.item

            orientation: Qt.Horizontal
            // Two pages of one kind look alike: the handle marks the boundary.
            inactiveColor: Style.colorBorderAlt

            Loader {
                id: leftLoader
                SplitView.preferredWidth: WindowSettings.customNumber(area.settings, split.widthKey, split.width / 2)
                SplitView.fillWidth: false
                sourceComponent: split.spec.left
                onWidthChanged: {
                    if (split.resizing && area.settings)
                        area.settings.write(split.widthKey, width)
                }
            }
            Loader {
                id: rightLoader
                SplitView.fillWidth: true
                sourceComponent: split.spec.right
                onLoaded: {
                    if (split.spec.rightKey.length > 0 && item.settingsExtraKey !== undefined)
                        item.settingsExtraKey = split.spec.rightKey
                }
            }
        }
    }
}
