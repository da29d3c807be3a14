pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Korvan 1.0

// A combo box whose list has a filter field. The selection is kept as a value,
// so it survives re-sorting and changes of the model.
FocusScope {
    id: root

    property string label: ""
    property int labelWidth: Math.ceil(labelText.implicitWidth)
    property bool roundedEdges: true
    property alias font: shownText.font
    property string textRole: "name"
    property string valueRole: "value"
    property var model: null
    readonly property string displayText: currentIndex >= 0 ? String(_sourceData(currentIndex, textRole) ?? "") : ""
    property bool showAsButton: false
    property string buttonLabel: ""
    property bool hasDragDropHover: false
    property string initialFilterText: ""
    property string finalFilterText: ""
    property Component toolbarItem: null
    property int currentIndex: -1
    property var selectedValue: undefined

    signal activated(int index)
    signal valueChanged(var value)

    readonly property int _fieldX: label.length > 0 ? labelWidth + Style.dimensionSpacing : 0
    readonly property color _foreground: hasDragDropHover || hover.hovered || activeFocus ? Style.colorForegroundHover
                                                                                          : Style.colorForeground
    property int _revision: 0

    function indexOfValue(value) {
        if (!model)
            return -1
        return filter.indexOfValue(value, filter.roleNameToRole(valueRole))
    }

    function _sourceData(row, roleName) {
        _revision
        if (!model || row < 0 || row >= model.rowCount())
            return undefined
        return model.data(model.index(row, 0), filter.roleNameToRole(roleName))
    }

    function _relocate() {
        currentIndex = selectedValue === undefined ? -1 : indexOfValue(selectedValue)
        ++_revision
    }

    function open() {
        filterInput.text = initialFilterText
        popup.open()
    }

    function _pick(filteredRow) {
        const sourceRow = filter.filteredRowToSourceRow(filteredRow)
        if (sourceRow < 0)
            return
        const value = _sourceData(sourceRow, valueRole)
        activated(sourceRow)
        selectedValue = value
        valueChanged(value)
        popup.close()
    }

    implicitWidth: _fieldX + Style.dimensionControlImplicitWidth
    implicitHeight: Style.dimensionControlImplicitHeight
    opacity: enabled ? Style.opacityEnabled : Style.opacityDisabled
    activeFocusOnTab: true

    onSelectedValueChanged: _relocate()
    onValueRoleChanged: _relocate()
    Keys.onReturnPressed: open()
    Keys.onEnterPressed: open()
    Keys.onSpacePressed: open()

    HoverHandler {
        id: hover
    }

    BossModelFilter {
        id: filter
        sourceModel: root.model
        onSourceModelChanged: root._relocate()
        filterTextRoleName: root.textRole
        ignoreEmptyRoleName: root.valueRole
    }

    TextMetrics {
        id: rowMetrics
        font: shownText.font
        text: "Engine Speed"
    }

    KvText {
        id: labelText
        width: root.labelWidth
        height: parent.height
        visible: root.label.length > 0
        text: root.label
        color: root._foreground
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }

    Rectangle {
        id: field
        x: root._fieldX
        width: parent.width - x
        height: parent.height
        color: Style.colorControl
        radius: root.roundedEdges ? 3 : 0
        border.width: Style.dimensionControlBorderWidth
        border.color: root.activeFocus ? Style.colorPrimary : Qt.lighter(root._foreground, Style.lightnessControlBorder)

        KvText {
            id: shownText
            anchors.fill: parent
            anchors.leftMargin: Style.dimensionPadding * 2
            anchors.rightMargin: 12 + Style.dimensionPadding * 4
            text: root.showAsButton ? root.buttonLabel : root.displayText
            color: root._foreground
            elide: Text.ElideRight
            verticalAlignment: Text.AlignVCenter
        }
        KvTriangle {
            anchors.right: parent.right
            anchors.rightMargin: Style.dimensionPadding * 2
            anchors.verticalCenter: parent.verticalCenter
            width: 12
            height: 8
            color: root._foreground
        }
        MouseArea {
            anchors.fill: parent
            onClicked: {
                root.forceActiveFocus()
                root.open()
            }
        }
    }

    Popup {
        id: popup

        readonly property Item _window: root.Window.window ? root.Window.window.contentItem : null
        readonly property bool _fitsBelow: !_window
                                           || root.mapToItem(_window, 0, root.height).y + height <= _window.height

        x: _fitsBelow ? root._fieldX : (_window ? root.mapFromItem(_window, (_window.width - width) / 2, 0).x : 0)
        y: _fitsBelow ? root.height : (_window ? root.mapFromItem(_window, 0, (_window.height - height) / 2).y : 0)
        width: Math.max(field.width, 240)
        height: Math.min(320, filterRow.height + list.contentHeight + 2 * padding + Style.dimensionSpacing)
        padding: 2
        focus: true
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside

        onOpened: filterInput.forceActiveFocus()
        onClosed: root.forceActiveFocus()

        background: Rectangle {
            color: Style.colorControl
            border.color: Style.colorBorder
        }

        contentItem: Column {
            spacing: Style.dimensionSpacing

            Row {
                id: filterRow
                width: parent.width
                spacing: Style.dimensionSpacing

                KvTextInput {
                    id: filterInput
                    width: parent.width - (toolbar.item ? toolbar.width + parent.spacing : 0)
                    label: qsTr("Filter")
                    highlightOnFocus: true
                    onTextChanged: {
                        filter.pattern = text
                        root.finalFilterText = text
                        list.currentIndex = 0
                    }
                    Keys.onUpPressed: list.decrementCurrentIndex()
                    Keys.onDownPressed: list.incrementCurrentIndex()
                    Keys.onReturnPressed: root._pick(list.currentIndex)
                    Keys.onEnterPressed: root._pick(list.currentIndex)
                }
                Loader {
                    id: toolbar
                    height: filterInput.height
                    sourceComponent: root.toolbarItem
                }
            }

            ListView {
                id: list
                width: parent.width
                height: popup.availableHeight - filterRow.height - parent.spacing
                clip: true
                model: popup.opened ? filter : null
                highlightMoveDuration: 0
                ScrollBar.vertical: KvScrollBar {}

                delegate: Rectangle {
                    id: row

                    required property int index
                    required property var model

                    width: ListView.view.width
                    height: Math.max(rowMetrics.height, rowText.implicitHeight) + 6
                    color: ListView.isCurrentItem ? Style.colorControlHover : "transparent"

                    KvText {
                        id: rowText
                        anchors.fill: parent
                        anchors.leftMargin: Style.dimensionPadding * 2
                        text: String(row.model[root.textRole] ?? "")
                        font: shownText.font
                        elide: Text.ElideRight
                        verticalAlignment: Text.AlignVCenter
                    }
                    MouseArea {
                        anchors.fill: parent
                        hoverEnabled: true
                        onEntered: list.currentIndex = row.index
                        onClicked: root._pick(row.index)
                    }
                }
            }
        }
    }

    Connections {
        target: root.model
        ignoreUnknownSignals: true
        function onModelReset() { root._relocate() }
        function onLayoutChanged() { root._relocate() }
        function onRowsInserted() { root._relocate() }
        function onRowsRemoved() { root._relocate() }
        function onRowsMoved() { root._relocate() }
        function onDataChanged() { root._relocate() }
    }
}
