import QtQuick
import Korvan 1.0
import Korvan.UIComponents 1.0

// A time plot component of a page: the plot follows the document's fields;
// what its settings dialogs or a drop change is written back there.
Rectangle {
    id: component

    property int channelId1: 0
    property int channelId2: 0
    property int channelId3: 0
    property int channelId4: 0
    property int channelId5: 0
    property int channelId6: 0
    property int channelId7: 0
    property int channelId8: 0
    property real yAxisMinimum: 0
    property real yAxisMaximum: 0
    property int autoScaleChannelIndex: -1
    // The component's ".timePlot" path; empty when it has no place to write.
    property string path: ""
    readonly property alias plot: plot

    readonly property var _config: typeof config !== "undefined" ? config : null

    function _documentIds() {
        return [channelId1, channelId2, channelId3, channelId4, channelId5, channelId6, channelId7, channelId8]
    }

    // A dialog or a drop assigned the plot's values: bind them to the
    // document again, so that undo, other windows and loaded files reach it.
    function _bind() {
        plot.plottedIds = Qt.binding(_documentIds)
        plot.valueMin = Qt.binding(() => component.yAxisMinimum)
        plot.valueMax = Qt.binding(() => component.yAxisMaximum)
        plot.autoscaleIndex = Qt.binding(() => component.autoScaleChannelIndex)
    }

    function writeSettings() {
        const ids = plot.slotIds()
        const minimum = plot.valueMin
        const maximum = plot.valueMax
        const autoscale = plot.autoscaleIndex
        if (_config && path.length > 0) {
            const edit = (field, value) => _config.modify(null, ConfigurationCommand.Edit, path + "." + field, value,
                                                          ConfigurationPresenter.Client)
            for (let i = 0; i < 8; ++i)
                edit("channelId" + (i + 1), ids[i])
            edit("yAxisMinimum", minimum)
            edit("yAxisMaximum", maximum)
            edit("autoScaleChannelIndex", autoscale)
        }
        _bind()
    }

    color: Style.colorBackground

    KvDataLoggerTimePlot {
        id: plot
        objectName: "timePlot"
        anchors.fill: parent
        quickAddMode: true
        backgroundColor: Style.colorBackground
        presenter: typeof dataLoggerPresenter !== "undefined" ? dataLoggerPresenter : null
        plottedIds: component._documentIds()
        valueMin: component.yAxisMinimum
        valueMax: component.yAxisMaximum
        autoscaleIndex: component.autoScaleChannelIndex
        onSettingsChanged: component.writeSettings()
    }
}
