pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts

// A time plot's eight channel slots and its value axis.
Item {
    id: setup

    property var plot: null
    readonly property alias pickers: pickerRepeater
    readonly property alias options: options

    function loadFromPlot() {
        if (!plot)
            return
        // Pickers made later load themselves.
        for (let i = 0; i < pickerRepeater.count; ++i) {
            if (pickerRepeater.itemAt(i))
                pickerRepeater.itemAt(i).load()
        }
        options.load()
    }

    function _setSlot(slot, id) {
        const ids = plot.slotIds()
        ids[slot] = id
        plot.plottedIds = ids
    }

    implicitWidth: 1300
    implicitHeight: 200
    Component.onCompleted: loadFromPlot()

    ColumnLayout {
        anchors.fill: parent
        spacing: Style.dimensionSpacing

        GridLayout {
            rows: 4
            flow: GridLayout.TopToBottom
            rowSpacing: Style.dimensionPadding
            columnSpacing: Style.dimensionSpacing * 2

            Repeater {
                id: pickerRepeater
                model: 8

                KvFilterComboBox {
                    required property int index

                    function load() {
                        const id = setup.plot ? setup.plot.slotIds()[index] : 0
                        selectedValue = id !== 0 ? id : undefined
                    }

                    Layout.preferredWidth: 400
                    label: qsTr("Channel %1").arg(index + 1)
                    labelWidth: 80
                    model: typeof channelManager !== "undefined" && channelManager ? channelManager.allChannels : null
                    valueRole: "channelId"
                    textRole: "name"
                    onValueChanged: value => setup._setSlot(index, Number(value))
                    Component.onCompleted: load()
                }
            }
        }

        KvDataLoggerTimePlotAxisOptions {
            id: options
            plot: setup.plot
        }
    }
}
