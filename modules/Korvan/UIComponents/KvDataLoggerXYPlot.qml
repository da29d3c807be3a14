import QtQuick
import QtQuick.Layouts
import Korvan 1.0
import Korvan.Helpers

// Logged channels against an x channel on the GPU XY plot, with legends,
// the x range caption, channel drops and a settings popup.
Item {
    id: root

    property var presenter: null
    property alias plot: plot
    property alias settingsPopup: settings

    // Cursor values change with every update of the presenter.
    property int _revision: 0

    function dropChannel(id) {
        const ids = plot.plottedIds.slice()
        const slot = ids.indexOf(0)
        if (slot < 0)
            return false
        ids[slot] = id
        plot.plottedIds = ids
        return true
    }

    function _legend(id) {
        root._revision
        if (!root.presenter || id === 0)
            return ""
        return root.presenter.channelName(id) + ": "
                + root.presenter.getCursorValue(0, id).toFixed(Math.max(0, root.presenter.decPlaces(id)))
    }

    GpuXyPlot {
        id: plot
        objectName: "xyPlot"
        anchors.fill: parent
        presenter: root.presenter
        focus: true
        xChannelId: 0
        xValueMin: 0
        xValueMax: 100
        autoScaleX: false
        connectPoints: true
        plottedIds: [0, 0, 0, 0, 0, 0, 0, 0]
        plottedColors: Style.colorsOnPlot
        valueMin: 0
        valueMax: 16000
        backgroundColor: Style.colorPlotBackground
        gridlineColor: Style.colorOnPlotElementNormal
        disableRendering: settings.visible
    }

    DropArea {
        anchors.fill: parent
        keys: ["KorvanID"]
        onDropped: dropEvent => {
            const id = dropEvent.source ? dropEvent.source.draggedChannelID : undefined
            if (id !== undefined && root.dropChannel(id))
                dropEvent.accept()
        }
    }

    Column {
        objectName: "legends"
        anchors.left: parent.left
        anchors.top: parent.top
        anchors.margins: Style.dimensionPadding

        KvText {
            objectName: "xLegend"
            visible: text.length > 0
            text: root._legend(plot.xChannelId)
            color: Style.colorOnPlot
        }
        Repeater {
            model: plot.plottedIds
            delegate: KvText {
                required property int index
                required property var modelData
                visible: text.length > 0
                text: root._legend(modelData)
                color: index < plot.plottedColors.length ? plot.plottedColors[index] : "white"
            }
        }
    }

    KvText {
        objectName: "xCaption"
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: Style.dimensionPadding
        text: "X: " + LocaleNumber.show(plot.xValueMin, "") + " to " + LocaleNumber.show(plot.xValueMax, "")
        color: Style.colorOnPlot
    }

    KvFontIconButton {
        objectName: "settingsButton"
        anchors.right: parent.right
        anchors.top: parent.top
        codePoint: FontIcons.settings
        onClicked: settings.open()
    }

    KvPopup {
        id: settings
        objectName: "xyPlotSettings"

        deferredContentItem: Component {
            GridLayout {
                columns: 2
                columnSpacing: Style.dimensionSpacing

                KvTextInput {
                    objectName: "xChannelInput"
                    label: qsTr("X Channel")
                    text: plot.xChannelId
                    validator: IntValidator { bottom: 0 }
                    onEditingFinished: plot.xChannelId = parseInt(text) || 0
                }
                KvCheckBox {
                    objectName: "autoScaleXCheck"
                    text: qsTr("Auto Scale X")
                    checked: plot.autoScaleX
                    onToggled: plot.autoScaleX = checked
                }
                KvTextInput {
                    objectName: "xMinInput"
                    label: qsTr("X Min")
                    text: LocaleNumber.show(plot.xValueMin, validator.locale)
                    validator: DoubleValidator {}
                    onEditingFinished: {
                        const value = LocaleNumber.read(text, validator.locale)
                        if (isFinite(value))
                            plot.xValueMin = value
                    }
                }
                KvTextInput {
                    objectName: "xMaxInput"
                    label: qsTr("X Max")
                    text: LocaleNumber.show(plot.xValueMax, validator.locale)
                    validator: DoubleValidator {}
                    onEditingFinished: {
                        const value = LocaleNumber.read(text, validator.locale)
                        if (isFinite(value))
                            plot.xValueMax = value
                    }
                }
                KvCheckBox {
                    objectName: "connectPointsCheck"
                    text: qsTr("Connect Points")
                    checked: plot.connectPoints
                    onToggled: plot.connectPoints = checked
                }
                KvComboBox {
                    objectName: "yAutoscaleCombo"
                    label: qsTr("Y Autoscale")
                    model: [qsTr("Off")].concat(plot.plottedIds.map((id, i) => qsTr("Channel %1").arg(i + 1)))
                    // "Off" is -1, channel n is n - 1.
                    currentIndex: plot.autoscaleIndex + 1
                    onActivated: index => plot.autoscaleIndex = index - 1
                }
                KvTextInput {
                    objectName: "yMinInput"
                    label: qsTr("Y Min")
                    text: LocaleNumber.show(plot.valueMin, validator.locale)
                    validator: DoubleValidator {}
                    onEditingFinished: {
                        const value = LocaleNumber.read(text, validator.locale)
                        if (isFinite(value))
                            plot.valueMin = value
                    }
                }
                KvTextInput {
                    objectName: "yMaxInput"
                    label: qsTr("Y Max")
                    text: LocaleNumber.show(plot.valueMax, validator.locale)
                    validator: DoubleValidator {}
                    onEditingFinished: {
                        const value = LocaleNumber.read(text, validator.locale)
                        if (isFinite(value))
                            plot.valueMax = value
                    }
                }
                Repeater {
                    model: plot.plottedIds.length
                    delegate: KvTextInput {
                        required property int index
                        objectName: "channelInput" + index
                        label: qsTr("Channel %1").arg(index + 1)
                        text: plot.plottedIds[index]
                        validator: IntValidator { bottom: 0 }
                        onEditingFinished: {
                            const ids = plot.plottedIds.slice()
                            ids[index] = parseInt(text) || 0
                            plot.plottedIds = ids
                        }
                    }
                }
            }
        }
    }

    Connections {
        target: root.presenter
        ignoreUnknownSignals: true
        function onUpdated() {
            root._revision++
        }
    }
}
