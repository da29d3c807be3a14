import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Korvan 1.0

// Picks up to eight channels of a time plot from a filtered list, in plot
// order, and its value axis.
Item {
    id: setup

    property var plot: null
    // The selected ids in plot order.
    property var selectedIds: []
    readonly property int maximumChannels: 8
    readonly property bool canAdd: selectedIds.length < maximumChannels
    readonly property alias filterInput: filterInput
    readonly property alias availableList: availableList
    readonly property alias selectedList: selectedList
    readonly property alias options: options

    function loadFromPlot() {
        if (!plot)
            return
        selectedIds = plot.slotIds().filter(id => id !== 0).slice(0, maximumChannels)
        options.load()
    }

    function add(id) {
        if (!canAdd || !id || selectedIds.indexOf(id) >= 0)
            return false
        // Adding the highlighted row leaves the highlight on the row that
        // takes its place; adding another keeps it where it is.
        const row = availableList.currentIndex
        const current = availableList.idAt(row)
        _write(selectedIds.concat([id]), current === id ? availableList.idAt(availableList.neighbourShown(row)) : current)
        return true
    }

    function removeAt(index) {
        const ids = selectedIds.slice()
        ids.splice(index, 1)
        _write(ids, availableList.currentId())
    }

    function move(from, to) {
        if (to < 0 || to >= selectedIds.length)
            return
        const ids = selectedIds.slice()
        const id = ids.splice(from, 1)[0]
        ids.splice(to, 0, id)
        _write(ids, availableList.currentId())
    }

    // Rows come and go with the selection, so the highlight is kept by the
    // channel it is to show, highlightId.
    function _write(ids, highlightId) {
        selectedIds = ids
        let padded = ids.slice()
        while (padded.length < maximumChannels)
            padded.push(0)
        plot.plottedIds = padded
        availableList.highlight(highlightId)
    }

    function _isSelected(id) {
        return selectedIds.indexOf(id) >= 0
    }

    // The list leaves out the catalogue's empty choice and, as the filter
    // keeps them while its pattern is empty, the selected channels.
    function _isShown(id) {
        return id !== 0 && !_isSelected(id)
    }

    implicitWidth: 900
    implicitHeight: 800
    Component.onCompleted: loadFromPlot()
    onSelectedIdsChanged: Qt.callLater(availableList.ensureShown)

    BossModelFilter {
        id: filter

        // The filter applies a pattern a moment after the typing, as a new
        // layout that the list takes like a reset: the highlight stays on
        // its channel. A sort (hint 1) follows each key and moves it to the
        // first row instead.
        property int _keptId: 0
        onLayoutAboutToBeChanged: (parents, hint) => {
            if (hint !== 1)
                _keptId = availableList.currentId()
        }
        onLayoutChanged: (parents, hint) => {
            if (hint !== 1)
                Qt.callLater(availableList.highlight, _keptId)
        }
        sourceModel: typeof channelManager !== "undefined" && channelManager ? channelManager.allChannels : null
        filterTextRoleName: "name"
        idRoleName: "channelId"
        removedIds: setup.selectedIds
        pattern: filterInput.text
        onPatternChanged: availableList.currentIndex = availableList.nextShown(-1, 1)
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: Style.dimensionSpacing

        RowLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            spacing: Style.dimensionSpacing * 2

            ColumnLayout {
                Layout.fillWidth: true
                Layout.fillHeight: true
                Layout.preferredWidth: 1
                spacing: Style.dimensionSpacing

                KvText {
                    text: qsTr("Available Channels:")
                    font.bold: true
                }
                KvTextInput {
                    id: filterInput
                    objectName: "filter"
                    Layout.fillWidth: true
                    label: qsTr("Filter")
                    focus: true
                    onTextEdited: availableList.currentIndex = availableList.nextShown(-1, 1)
                    Keys.onUpPressed: availableList.currentIndex = availableList.nextShown(availableList.currentIndex, -1)
                    Keys.onDownPressed: availableList.currentIndex = availableList.nextShown(availableList.currentIndex, 1)
                    onAccepted: availableList.addCurrent()
                }
                ListView {
                    id: availableList
                    objectName: "availableList"
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    clip: true
                    model: filter
                    highlightMoveDuration: 0
                    ScrollBar.vertical: KvScrollBar {}

                    // The id of a row, or 0.
                    function idAt(row) {
                        return row >= 0 && row < filter.rowCount() ? Number(filter.data(filter.index(row, 0), filter.roleNameToRole("channelId"))) : 0
                    }
                    function currentId() {
                        return idAt(currentIndex)
                    }
                    // The row of id, or -1.
                    function rowOf(id) {
                        for (let r = 0; id && r < filter.rowCount(); ++r) {
                            if (idAt(r) === id)
                                return r
                        }
                        return -1
                    }
                    // The shown row after `row`, else the one before it, else -1.
                    function neighbourShown(row) {
                        for (let r = row + 1; r < filter.rowCount(); ++r) {
                            if (setup._isShown(idAt(r)))
                                return r
                        }
                        for (let r = row - 1; r >= 0; --r) {
                            if (setup._isShown(idAt(r)))
                                return r
                        }
                        return -1
                    }
                    // Highlights the row of id, or the first shown row when
                    // id is not shown.
                    function highlight(id) {
                        const row = rowOf(id)
                        currentIndex = row >= 0 && setup._isShown(id) ? row : nextShown(-1, 1)
                    }
                    // The next row from `row` in direction `step` that the
                    // dialog shows, else `row` itself when shown.
                    function nextShown(row, step) {
                        for (let r = row + step; r >= 0 && r < count; r += step) {
                            if (setup._isShown(idAt(r)))
                                return r
                        }
                        if (row >= 0 && row < count && setup._isShown(idAt(row)))
                            return row
                        return step > 0 && row >= 0 ? nextShown(row, -1) : -1
                    }
                    // The current row is one the dialog shows.
                    function ensureShown() {
                        if (currentIndex < 0 || !setup._isShown(idAt(currentIndex)))
                            currentIndex = nextShown(currentIndex, 1)
                    }
                    function addCurrent() {
                        // The deferred check may not have run yet.
                        ensureShown()
                        const id = idAt(currentIndex)
                        if (setup._isShown(id))
                            setup.add(id)
                    }

                    onCountChanged: Qt.callLater(ensureShown)

                    highlight: Rectangle {
                        color: Style.colorHighlightedListItemBar
                    }

                    delegate: Item {
                        id: availableRow

                        required property int index
                        required property int channelId
                        required property string name
                        readonly property bool shown: setup._isShown(channelId)

                        width: ListView.view.width
                        height: shown ? 30 : 0
                        visible: shown

                        KvText {
                            anchors.left: parent.left
                            anchors.leftMargin: Style.dimensionPadding
                            anchors.right: addButton.left
                            anchors.verticalCenter: parent.verticalCenter
                            text: availableRow.name
                            elide: Text.ElideRight
                        }
                        MouseArea {
                            anchors.fill: parent
                            onClicked: availableList.currentIndex = availableRow.index
                        }
                        ArrowButton {
                            id: addButton
                            objectName: "addChannel"
                            anchors.right: parent.right
                            anchors.verticalCenter: parent.verticalCenter
                            source: "qrc:/assets/button-arrow-right.png"
                            enabled: setup.canAdd
                            onClicked: setup.add(availableRow.channelId)
                        }
                    }
                }
            }

            ColumnLayout {
                Layout.fillWidth: true
                Layout.fillHeight: true
                Layout.preferredWidth: 1
                spacing: Style.dimensionSpacing

                KvText {
                    text: qsTr("Selected Channels:")
                    font.bold: true
                }
                ListView {
                    id: selectedList
                    objectName: "selectedList"
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    clip: true
                    model: setup.selectedIds
                    ScrollBar.vertical: KvScrollBar {}

                    delegate: Item {
                        id: selectedRow

                        required property int index
                        required property var modelData

                        width: ListView.view.width
                        height: 30

                        HoverHandler {
                            id: rowHover
                        }
                        // Anchored, not in a layout: a layout places an item
                        // only while it is visible, so the move buttons would
                        // first show at the row's corner, over the remove button.
                        ArrowButton {
                            id: removeButton
                            objectName: "removeChannel"
                            anchors.left: parent.left
                            anchors.verticalCenter: parent.verticalCenter
                            source: "qrc:/assets/button-arrow-left.png"
                            onClicked: setup.removeAt(selectedRow.index)
                        }
                        KvText {
                            anchors.left: removeButton.right
                            anchors.right: parent.right
                            anchors.leftMargin: Style.dimensionSpacing
                            anchors.rightMargin: moveButtons.visible ? moveButtons.width + Style.dimensionSpacing : 0
                            anchors.verticalCenter: parent.verticalCenter
                            elide: Text.ElideRight
                            ChannelProperty on text {
                                channelId: selectedRow.modelData
                                property: ChannelProperty.Name
                            }
                        }
                        Row {
                            id: moveButtons
                            anchors.right: parent.right
                            anchors.verticalCenter: parent.verticalCenter
                            spacing: Style.dimensionSpacing
                            visible: rowHover.hovered

                            ArrowButton {
                                objectName: "moveUp"
                                enabled: selectedRow.index > 0
                                source: "qrc:/assets/button-arrow-up.png"
                                onClicked: setup.move(selectedRow.index, selectedRow.index - 1)
                            }
                            ArrowButton {
                                objectName: "moveDown"
                                enabled: selectedRow.index < setup.selectedIds.length - 1
                                source: "qrc:/assets/button-arrow-down.png"
                                onClicked: setup.move(selectedRow.index, selectedRow.index + 1)
                            }
                        }
                    }
                }
            }
        }

        KvText {
            text: qsTr("Options")
            font.bold: true
        }
        KvDataLoggerTimePlotAxisOptions {
            id: options
            plot: setup.plot
        }
    }

    component ArrowButton: AbstractButton {
        id: arrow

        property url source

        implicitWidth: 28
        implicitHeight: 28
        focusPolicy: Qt.NoFocus
        opacity: enabled ? Style.opacityEnabled : Style.opacityDisabled
        contentItem: Image {
            source: arrow.source
        }
        background: Rectangle {
            color: arrow.hovered ? Style.colorControlHover : "transparent"
        }
    }
}
