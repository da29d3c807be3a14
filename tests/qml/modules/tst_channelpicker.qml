import QtQuick
import QtTest
import Korvan 1.0
import Korvan.UIComponents
import Korvan.Misc

Item {
    id: root
    width: 600
    height: 400

    ConfigChannelPicker {
        id: picker
        width: 300
        root: config
        path: "gauges[0]"
        idName: "channelId"
        configType: ConfigurationPresenter.Client
    }

    // A row of the live panels as a drag source.
    Rectangle {
        id: liveRow
        property var draggedChannelID: 0
        width: 20
        height: 20
        Drag.keys: ["KorvanID"]
        Drag.hotSpot.x: 10
        Drag.hotSpot.y: 10
    }

    TestCase {
        name: "ConfigChannelPicker"
        when: windowShown

        function init() {
            config.clear()
            config.setField("gauges[0].channelId", 16777316)
        }

        function dropOnPicker(id) {
            liveRow.draggedChannelID = id
            liveRow.x = 400
            liveRow.y = 300
            liveRow.Drag.active = true
            liveRow.x = picker.x + 50
            liveRow.y = picker.y + 4
            tryVerify(() => picker.hasDragDropHover, 10000, "the picker shows the hover colour while a channel hovers")
            liveRow.Drag.drop()
            liveRow.Drag.active = false
        }

        function test_followsTheField() {
            compare(picker.displayText, "Engine Speed")
            config.setField("gauges[0].channelId", 16777328)
            compare(picker.displayText, "Gear")
        }

        function test_dropAChannel() {
            dropOnPicker(16779828)
            compare(config.calls.length, 1)
            const call = config.calls[0]
            compare(call.cmd, ConfigurationCommand.Edit)
            compare(call.path, "gauges[0].channelId")
            compare(call.value, 16779828)
            compare(call.type, ConfigurationPresenter.Client)
            compare(call.context, picker)
            compare(picker.displayText, "GPS Latitude")
        }

        function test_dropAnEventOnAValuePickerChangesNothing() {
            dropOnPicker(553648130)
            compare(config.calls.length, 0)
            compare(picker.displayText, "Engine Speed")
        }

        function test_filterTextIsShared() {
            CommonComponentsSharedGlobals.lastConfigChannelPickerText = "gps"
            compare(picker.initialFilterText, "gps")
            picker.finalFilterText = "gea"
            compare(CommonComponentsSharedGlobals.lastConfigChannelPickerText, "gea")
            compare(CommonComponentsSharedGlobals.lastConfigChannelPickerEventText, "")
        }
    }
}
