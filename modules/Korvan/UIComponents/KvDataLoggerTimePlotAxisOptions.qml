import QtQuick
import QtQuick.Layouts
import Korvan.Helpers

// The value axis of a time plot: its range and the channel that scales it.
RowLayout {
    id: options

    property var plot: null
    readonly property alias minimumInput: minimumInput
    readonly property alias maximumInput: maximumInput
    readonly property alias autoscale: autoscale

    function load() {
        minimumInput.text = LocaleNumber.show(plot.valueMin, minimumInput.validator.locale)
        maximumInput.text = LocaleNumber.show(plot.valueMax, maximumInput.validator.locale)
        autoscale.currentIndex = Math.max(-1, Math.min(8, plot.autoscaleIndex)) + 1
    }

    spacing: Style.dimensionSpacing * 2

    KvTextInput {
        id: minimumInput
        objectName: "yAxisMin"
        Layout.preferredWidth: 300
        label: qsTr("Y Axis Min")
        validator: DoubleValidator {
            top: options.plot ? options.plot.valueMax : Infinity
        }
        onEditingFinished: {
            const value = LocaleNumber.read(text, validator.locale)
            if (isFinite(value))
                options.plot.valueMin = value
        }
    }
    KvTextInput {
        id: maximumInput
        objectName: "yAxisMax"
        Layout.preferredWidth: 300
        label: qsTr("Y Axis Max")
        validator: DoubleValidator {
            bottom: options.plot ? options.plot.valueMin : -Infinity
        }
        onEditingFinished: {
            const value = LocaleNumber.read(text, validator.locale)
            if (isFinite(value))
                options.plot.valueMax = value
        }
    }
    KvComboBox {
        id: autoscale
        objectName: "autoscale"
        label: qsTr("Autoscale")
        model: [qsTr("Off"), qsTr("Channel 1"), qsTr("Channel 2"), qsTr("Channel 3"), qsTr("Channel 4"),
            qsTr("Channel 5"), qsTr("Channel 6"), qsTr("Channel 7"), qsTr("Channel 8")]
        onActivated: index => options.plot.autoscaleIndex = index - 1
    }
}
