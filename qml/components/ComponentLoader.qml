import QtQuick
import Korvan 1.0
import Korvan.UIComponents 1.0

// One component of a grid or logging page, shown by its type and bound to
// its place in the client layout document.
Loader {
    id: loader

    required property string path
    property int uiLayer: 1
    property bool dynamicFontSize: false
    // The item for time plot components.
    property Component timePlotComponent: Component {
        TimePlotComponent {}
    }

    readonly property var _config: typeof config !== "undefined" ? config : null
    readonly property bool _valid: componentModel.valid && componentModel.data !== null
    readonly property int _type: _valid ? componentModel.data.type : -1

    // A field of the component, or fallback while it is not valid.
    function _field(name, fallback) {
        if (!_valid)
            return fallback
        const value = componentModel.data[name]
        return value === undefined ? fallback : value
    }

    function _bindNumerical(item) {
        item.channelId = Qt.binding(() => loader._field("numericalConfig_channelId", 0))
        item.path = Qt.binding(() => loader.path)
        item.uiLayer = Qt.binding(() => loader.uiLayer)
        item.dynamicFontSize = Qt.binding(() => loader.dynamicFontSize)
    }

    function _bindTimePlot(item) {
        for (let i = 1; i <= 8; ++i) {
            const field = "timePlot_channelId" + i
            item["channelId" + i] = Qt.binding(() => loader._field(field, 0))
        }
        item.yAxisMinimum = Qt.binding(() => loader._field("timePlot_yAxisMinimum", 0))
        item.yAxisMaximum = Qt.binding(() => loader._field("timePlot_yAxisMaximum", 0))
        item.autoScaleChannelIndex = Qt.binding(() => loader._field("timePlot_autoScaleChannelIndex", -1))
        item.path = Qt.binding(() => loader.path + ".timePlot")
    }

    active: _valid || visible
    sourceComponent: _type === Enums.DynoComponentType.Numerical ? numericalGauge
                   : _type === Enums.DynoComponentType.TimePlot ? timePlotComponent : null

    onLoaded: {
        if (_type === Enums.DynoComponentType.Numerical)
            _bindNumerical(item)
        else if (_type === Enums.DynoComponentType.TimePlot)
            _bindTimePlot(item)
    }

    ConfigModel {
        id: componentModel
        root: loader._config ? loader._config.clientRoot : null
        path: loader.path
    }

    Component {
        id: numericalGauge
        NumericalGauge {}
    }
}
