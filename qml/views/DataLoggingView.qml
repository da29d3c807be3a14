import QtQuick
import Korvan 1.0
import Korvan.UIComponents 1.0
import "WindowSettings.js" as WindowSettings

// Logged values in time plots: a tab per logging group, under it the pages
// of the selected group. The selected tab is kept per window.
Rectangle {
    id: view

    property int uiLayer: 0
    property string settingsExtraKey: ""
    readonly property int _windowIndex: typeof windowIndex !== "undefined" ? windowIndex : 0
    readonly property string groupKey: "dataLoggingTabIndex" + _windowIndex + settingsExtraKey
    // The selected group: -1 or an index past the end selects nothing.
    property int groupIndex: -1
    readonly property bool groupValid: groupIndex >= 0 && groupIndex < groupList.length
    readonly property alias groupTabs: groupTabs
    readonly property alias groupView: groupLoader.item
    readonly property alias setup: setupPopup

    readonly property var _settings: typeof settingsPresenter !== "undefined" ? settingsPresenter : null
    readonly property var _config: typeof config !== "undefined" ? config : null

    function selectGroup(index) {
        if (index < 0)
            return
        groupIndex = index
        if (_settings)
            _settings.write(groupKey, index)
    }

    function _readStored() {
        const index = WindowSettings.customNumber(_settings, groupKey, 0)
        groupIndex = Number.isInteger(index) && index >= 0 ? index : -1
    }

    objectName: "DataLoggingView"
    color: Style.colorLayers[uiLayer]
    // The key depends on the suffix, which the split layout sets after creation.
    onGroupKeyChanged: _readStored()
    onGroupIndexChanged: groupLoader.rebuild()
    onGroupValidChanged: groupLoader.rebuild()
    Component.onCompleted: _readStored()

    ConfigListModel {
        id: groupList
        root: view._config ? view._config.clientRoot : null
        path: "loggingGroups"
    }

    Item {
        id: topRow
        width: parent.width
        height: 40

        KvTabBar {
            id: groupTabs
            anchors.left: parent.left
            anchors.right: editButton.left
            anchors.verticalCenter: parent.verticalCenter
            visible: groupList.valid
            currentIndex: view.groupIndex

            function _follow() {
                if (currentIndex !== view.groupIndex)
                    setCurrentIndex(view.groupIndex)
                if (view.groupIndex < 0 || view.groupIndex >= count) {
                    for (let i = 0; i < count; ++i)
                        itemAt(i).checked = false
                }
            }

            onCurrentIndexChanged: Qt.callLater(_follow)
            onCountChanged: Qt.callLater(_follow)

            Repeater {
                model: groupList

                KvTabButton {
                    required property int index
                    required property var model

                    width: 170
                    text: model.name
                    onClicked: view.selectGroup(index)
                }
            }
        }

        KvFontIconButton {
            id: editButton
            objectName: "editLoggingSetup"
            anchors.right: parent.right
            width: 40
            height: 40
            codePoint: FontIcons.edit
            onClicked: setupPopup.open()
        }
    }

    Loader {
        id: groupLoader
        anchors.top: topRow.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 3
        onLoaded: item.forceActiveFocus()

        // A new view for every group chosen.
        function rebuild() {
            sourceComponent = null
            if (view.groupValid)
                sourceComponent = groupComponent
        }
    }

    Component {
        id: groupComponent
        LoggingGroupView {
            groupIndex: view.groupIndex
            settingsExtraKey: view.settingsExtraKey
        }
    }

    KvPopup {
        id: setupPopup
        deferredContentItem: Component {
            LiveDataSetup {}
        }
    }
}
