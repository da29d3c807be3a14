pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Korvan 1.0
import Korvan.UIComponents 1.0
import "../components"
import "WindowSettings.js" as WindowSettings

// One logging group: a tab per page, and the selected page's plots stacked
// in a split view whose heights are kept in the document.
Rectangle {
    id: groupView

    property int groupIndex: 0
    property string settingsExtraKey: ""
    readonly property int _windowIndex: typeof windowIndex !== "undefined" ? windowIndex : 0
    readonly property string pageKey: "dataLoggingPageIndex" + groupIndex + "-" + _windowIndex + settingsExtraKey
    readonly property string groupPath: "loggingGroups[" + groupIndex + "]"
    // The shown page comes from the stored index, not from the tab bar,
    // whose index passes through -1 while its tabs are rebuilt.
    property int pageIndex: -1
    readonly property string pagePath: pageIndex >= 0 && pageIndex < pageList.length
                                       ? groupPath + ".pages[" + pageIndex + "]" : ""
    readonly property alias pageTabs: pageTabs
    readonly property alias split: split
    readonly property alias panes: paneRepeater

    readonly property var _settings: typeof settingsPresenter !== "undefined" ? settingsPresenter : null
    readonly property var _config: typeof config !== "undefined" ? config : null

    function selectPage(index) {
        if (index < 0)
            return
        pageIndex = index
        if (_settings)
            _settings.write(pageKey, index)
    }

    function _readStored() {
        const index = WindowSettings.customNumber(_settings, pageKey, 0)
        pageIndex = Number.isInteger(index) && index >= 0 ? index : -1
    }

    // Every pane's share of the split view's height, into the document.
    function _writeRatios() {
        if (!_config || split.height <= 0)
            return
        for (let i = 0; i < paneRepeater.count; ++i) {
            const pane = paneRepeater.itemAt(i)
            if (pane)
                _config.modify(null, ConfigurationCommand.Edit, pane.path + ".splitRatio", pane.height / split.height,
                               ConfigurationPresenter.Client)
        }
    }

    color: Style.colorLayer1
    focus: true
    onPageKeyChanged: _readStored()
    Component.onCompleted: _readStored()

    ConfigListModel {
        id: pageList
        root: groupView._config ? groupView._config.clientRoot : null
        path: groupView.groupPath + ".pages"
    }

    ConfigListModel {
        id: componentList
        root: groupView._config ? groupView._config.clientRoot : null
        path: groupView.pagePath.length > 0 ? groupView.pagePath + ".components" : ""
    }

    KvTabBar {
        id: pageTabs
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.margins: 3
        currentIndex: pageList.valid ? groupView.pageIndex : -1

        function _follow() {
            const wanted = pageList.valid ? groupView.pageIndex : -1
            if (currentIndex !== wanted)
                setCurrentIndex(wanted)
            if (wanted < 0 || wanted >= count) {
                for (let i = 0; i < count; ++i)
                    itemAt(i).checked = false
            }
        }

        onCurrentIndexChanged: Qt.callLater(_follow)
        onCountChanged: Qt.callLater(_follow)

        Repeater {
            model: pageList

            KvTabButton {
                required property int index
                required property var model

                width: 160
                text: model.name
                onClicked: groupView.selectPage(index)
            }
        }
    }

    KvSplitView {
        id: split
        anchors.top: pageTabs.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 3
        orientation: Qt.Vertical
        onResizingChanged: {
            if (!resizing)
                groupView._writeRatios()
        }

        Repeater {
            id: paneRepeater
            model: componentList

            Item {
                id: pane

                required property int index
                required property string path
                required property var model
                readonly property alias component: loader

                SplitView.minimumHeight: 100
                SplitView.preferredHeight: split.height * (pane.model.splitRatio ?? 0)

                ComponentLoader {
                    id: loader
                    anchors.fill: parent
                    anchors.topMargin: pane.index === 0 ? 0 : 5
                    anchors.bottomMargin: 5
                    path: pane.path
                }
            }
        }
    }
}
