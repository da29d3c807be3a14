import QtQuick
import Korvan 1.0
import Korvan.UIComponents 1.0
import Korvan.Helpers 1.0

// Picks a channel (or, in event mode, an event) for the configuration field
// path + "." + idName, also by dropping a row of the live panels on it.
KvFilterComboBox {
    id: picker

    property var root: null
    property string path: ""
    property string idName: ""
    property int configType: ConfigurationPresenter.Function
    property bool eventMode: false
    property bool ignoreLastFilterText: false
    property bool allowsGroups: false
    property bool showGroups: false

    function _write(value) {
        config.modify(picker, ConfigurationCommand.Edit, path + "." + idName, value, configType)
    }

    label: qsTr("Channel")
    valueRole: "channelId"
    textRole: "name"
    model: typeof channelManager === "undefined" || !channelManager ? null
                                                                   : eventMode ? channelManager.allEvents
                                                                               : channelManager.allChannels
    initialFilterText: ignoreLastFilterText ? ""
                                            : eventMode ? CommonComponentsSharedGlobals.lastConfigChannelPickerEventText
                                                        : CommonComponentsSharedGlobals.lastConfigChannelPickerText
    hasDragDropHover: drop.containsDrag

    onFinalFilterTextChanged: {
        if (eventMode)
            CommonComponentsSharedGlobals.lastConfigChannelPickerEventText = finalFilterText
        else
            CommonComponentsSharedGlobals.lastConfigChannelPickerText = finalFilterText
    }
    onActivated: index => _write(_sourceData(index, valueRole))

    toolbarItem: allowsGroups ? groupsToggle : null

    Component {
        id: groupsToggle
        KvFontIconButton {
            width: 35
            codePoint: FontIcons.category
            toolTipText: qsTr("Show Groups")
            onClicked: picker.showGroups = !picker.showGroups
        }
    }

    ConfigModel {
        id: fieldModel
        root: picker.root
        path: picker.path
    }

    Binding {
        target: picker
        property: "selectedValue"
        value: fieldModel.valid && fieldModel.data ? fieldModel.data[picker.idName] : 0
    }

    DropArea {
        id: drop
        anchors.fill: parent
        keys: ["KorvanID"]
        onDropped: dropEvent => {
            const id = dropEvent.source ? dropEvent.source.draggedChannelID : undefined
            if (id === undefined || KorvanId.isEvent(id) !== picker.eventMode)
                return
            picker.selectedValue = id
            picker._write(id)
            dropEvent.accept()
        }
    }
}
