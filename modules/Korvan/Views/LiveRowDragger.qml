import QtQuick
import Korvan.UIComponents 1.0

// Drags a channel out of a live list. The box that follows the pointer is a
// copy owned by the panel, so the drag survives its row being removed or
// filtered away while it is under way.
MouseArea {
    id: dragger

    // The ListView whose rows start a drag; each delegate has a `name` and a
    // `channelID` and its name box as `nameBox`.
    property ListView list: null
    // The item the box is lifted into (the panel).
    property Item liftTo: parent
    // Raw identifier of the row being dragged, 0 when none.
    readonly property var draggedRowId: proxy.visible ? proxy.draggedChannelID : 0

    drag.target: proxy
    drag.threshold: 2

    // Known to dialogs that take a dragged row, so that their modal shade
    // leaves this area free.
    Component.onCompleted: CommonComponentsSharedGlobals.liveDragSources.push(dragger)
    Component.onDestruction: {
        const sources = CommonComponentsSharedGlobals.liveDragSources
        const at = sources.indexOf(dragger)
        if (at >= 0)
            sources.splice(at, 1)
    }

    onWheel: wheel => { wheel.accepted = false }
    onPressed: mouse => {
        const content = mapToItem(list.contentItem, mouse.x, mouse.y)
        const row = list.itemAt(content.x, content.y)
        if (!row || !row.nameBox) {
            mouse.accepted = false
            return
        }
        const box = row.nameBox.mapToItem(dragger.liftTo, 0, 0)
        proxy.text = row.name
        proxy.draggedChannelID = row.channelID
        proxy.width = row.nameBox.width
        proxy.height = row.nameBox.height
        proxy.x = box.x
        proxy.y = box.y
        proxy.visible = true
    }
    onReleased: {
        if (proxy.Drag.active)
            proxy.Drag.drop()
        proxy.visible = false
    }
    onCanceled: proxy.visible = false

    Rectangle {
        id: proxy
        objectName: "liveDragProxy"

        property var draggedChannelID: 0
        property alias text: proxyText.text

        parent: dragger.liftTo
        visible: false
        z: 100
        color: Style.colorBackgroundAlt
        Drag.active: dragger.drag.active
        Drag.keys: ["KorvanID"]
        Drag.hotSpot.x: 10
        Drag.hotSpot.y: height / 2

        KvText {
            id: proxyText
            anchors.fill: parent
            anchors.leftMargin: 3
            wrapMode: Text.WordWrap
        }
    }
}
