import QtQuick
import QtQuick.Controls.Basic
import Korvan 1.0
import Korvan.Helpers 1.0

// A time plot of up to eight logged channels with a legend of their values
// at the cursor, a settings dialog and a drop target for dragged channels.
GpuTimePlot {
    id: timePlot

    property bool quickAddMode: false
    property bool hasSettings: true
    property font font: Qt.font({ pixelSize: Style.fontSizeNormalPx })
    property font captionFont: Qt.font({ pixelSize: Style.fontSizeNotePx })
    readonly property alias settingsPopup: settingsPopup
    readonly property alias legend: legendLoader.item
    readonly property alias dropArea: drop

    signal settingsChanged

    // The ids as a plain array of eight.
    function slotIds() {
        let ids = []
        for (let i = 0; i < 8; ++i)
            ids.push(i < plottedIds.length ? Number(plottedIds[i]) : 0)
        return ids
    }

    // Puts id into the first empty slot; false when every slot is used.
    function addChannel(id) {
        const ids = slotIds()
        const slot = ids.indexOf(0)
        if (slot < 0 || !id)
            return false
        ids[slot] = id
        plottedIds = ids
        return true
    }

    function openSettings() {
        settingsPopup.deferredContentItem = quickAddMode ? quickAddSetup : fullSetup
        settingsPopup.width = quickAddMode ? 900 : 1300
        settingsPopup.height = quickAddMode ? 800 : 200
        settingsPopup.open()
    }

    plottedIds: [0, 0, 0, 0, 0, 0, 0, 0]
    plottedColors: Style.colorsOnPlot
    gridlineColor: Style.colorLayer5
    valueMin: 0
    valueMax: 16000

    KvFontIconButton {
        objectName: "editPlotSettings"
        anchors.top: parent.top
        anchors.right: parent.right
        width: 40
        height: 40
        visible: timePlot.hasSettings
        codePoint: FontIcons.edit
        toolTipText: qsTr("Edit Plot Settings")
        backgroundColor: Style.colorLayer2
        onClicked: timePlot.openSettings()
    }

    Loader {
        id: legendLoader
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.margins: 6
        opacity: 0.7
        asynchronous: true
        sourceComponent: legendComponent
    }

    KvText {
        objectName: "timePerDivision"
        anchors.left: parent.left
        anchors.bottom: parent.bottom
        anchors.margins: 6
        opacity: 0.5
        font: timePlot.captionFont
        text: (timePlot.presenter ? timePlot.presenter.timePerDivisionMs : 0) + " " + qsTr("ms/div")
    }

    DropArea {
        id: drop
        anchors.fill: parent
        keys: ["KorvanID"]
        onDropped: dropEvent => {
            const id = dropEvent.source ? dropEvent.source.draggedChannelID : undefined
            // Events have no values to plot.
            if (id === undefined || KorvanId.isEvent(id) || !timePlot.addChannel(id))
                return
            dropEvent.accept()
            // Kept like a dialog's choice, so the document has it too.
            timePlot.settingsChanged()
        }
    }

    KvPopup {
        id: settingsPopup
        parent: timePlot
        anchors.centerIn: undefined
        x: Math.round((timePlot.width - width) / 2)
        y: Math.round((timePlot.height - height) / 2)
        // Centred on the plot, but kept inside the window.
        margins: 0
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutsideParent
        onClosed: timePlot.settingsChanged()
    }

    Component {
        id: fullSetup
        KvDataLoggerTimePlotSetup {
            plot: timePlot
        }
    }

    Component {
        id: quickAddSetup
        KvDataLoggerTimePlotSetupQuickAdd {
            plot: timePlot
        }
    }

    Component {
        id: legendComponent

        Rectangle {
            id: legendBox

            readonly property alias rows: legendRows
            property bool _stale: false

            // The presenter updates several times a batch; the values are
            // read again once, just before the next frame.
            function _markStale() {
                if (_stale)
                    return
                _stale = true
                if (Window.window)
                    Window.window.update()
            }

            function _refreshRows() {
                _stale = false
                for (let i = 0; i < legendRows.count; ++i)
                    legendRows.itemAt(i)?.refresh()
            }

            Connections {
                target: timePlot.presenter
                function onUpdated() {
                    legendBox._markStale()
                }
                // Pausing shows the cursor, resuming hides it.
                function onFollowNewDataChanged() {
                    legendBox._markStale()
                }
            }

            Connections {
                target: legendBox.Window.window
                enabled: legendBox._stale
                function onAfterAnimating() {
                    legendBox._refreshRows()
                }
            }

            // Narrow plots keep the value column: the box fits the plot and
            // the names give way.
            width: Math.max(0, Math.min(400, timePlot.width - 12))
            height: legendColumn.implicitHeight + 8
            visible: legendRows.count > 0
            color: Style.colorBackgroundAlt
            border.color: Style.colorBorder

            Column {
                id: legendColumn
                x: 4
                y: 4
                width: parent.width - 8

                Repeater {
                    id: legendRows
                    model: timePlot.slotIds().map((id, slot) => ({ id: id, slot: slot })).filter(entry => entry.id !== 0)

                    Item {
                        id: legendRow

                        required property var modelData
                        readonly property int channelId: modelData.id
                        readonly property color color: timePlot.plottedColors[modelData.slot] ?? Style.colorForeground
                        readonly property alias nameText: nameText
                        readonly property alias valueText: valueText

                        function refresh() {
                            const presenter = timePlot.presenter
                            if (!presenter || typeof channelManager === "undefined" || !channelManager) {
                                valueText.text = ""
                                return
                            }
                            const value = presenter.legendValue(channelId)
                            valueText.text = value === undefined ? "-" : channelManager.displayValue(channelId, value, false)
                        }

                        width: legendColumn.width
                        height: Math.max(nameText.implicitHeight, valueText.implicitHeight)
                        Component.onCompleted: refresh()
                        onChannelIdChanged: refresh()

                        KvText {
                            id: nameText
                            width: Math.max(0, Math.min(320, legendRow.width - valueText.implicitWidth - Style.dimensionSpacing))
                            elide: Text.ElideRight
                            color: legendRow.color
                            font: timePlot.font
                            ChannelProperty on text {
                                channelId: legendRow.channelId
                                property: ChannelProperty.NameWithUnits
                            }
                        }
                        KvText {
                            id: valueText
                            anchors.right: parent.right
                            horizontalAlignment: Text.AlignRight
                            color: legendRow.color
                            font: timePlot.font
                        }

                    }
                }
            }
        }
    }
}
