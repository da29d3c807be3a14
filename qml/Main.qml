import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Window
import Korvan 1.0
import Korvan.UIComponents 1.0
import Korvan.Dialogs 1.0
import Korvan.Views 1.0
import Korvan.Misc 1.0
import "views"
import "views/WindowSettings.js" as WindowSettings

// The root scene of every window: title bar, menus and status, the page area
// beside the live data drawer, and the chat and toast overlays above.
Rectangle {
    id: root

    // The window's context objects, read in one place; an absent one is null.
    readonly property int _windowIndex: typeof windowIndex !== "undefined" ? windowIndex : 0
    readonly property var _quickView: typeof quickView !== "undefined" ? quickView : null
    readonly property var _cursor: typeof screenMousePosition !== "undefined" ? screenMousePosition : null
    readonly property bool _beta: typeof isBetaBuild !== "undefined" && isBetaBuild
    readonly property var _settings: typeof settingsPresenter !== "undefined" ? settingsPresenter : null
    readonly property var _credentials: typeof savedCredentialsModel !== "undefined" ? savedCredentialsModel : null
    readonly property var _telemetry: typeof telemetryClient !== "undefined" ? telemetryClient : null
    readonly property var _voice: typeof voiceClient !== "undefined" ? voiceClient : null
    readonly property var _text: typeof textClient !== "undefined" ? textClient : null
    readonly property var _logger: typeof dataLoggerPresenter !== "undefined" ? dataLoggerPresenter : null
    readonly property var _channels: typeof channelManager !== "undefined" ? channelManager : null
    readonly property var _liveData: typeof liveDataListModel !== "undefined" ? liveDataListModel : null
    readonly property var _liveEvents: typeof liveEventListModel !== "undefined" ? liveEventListModel : null

    readonly property string windowType: WindowSettings.windowType(_settings, _windowIndex) ?? ""
    readonly property alias titleBar: titleBar
    readonly property alias mainMenu: mainMenu
    readonly property alias statusBar: statusBar
    readonly property alias pageArea: pageArea
    readonly property alias drawer: drawer
    readonly property alias liveDataPanel: liveDataPanel
    readonly property alias liveEventPanel: liveEventPanel
    readonly property alias chatOverlay: chatOverlay
    readonly property alias toastOverlay: toastOverlay

    color: Style.colorAppBackground
    focus: true

    KvTitleBar {
        id: titleBar
        y: windowMaximised ? 6 : 0
        width: parent.width
        height: 26
        quickView: root._quickView
        cursorProvider: root._cursor
        isBetaBuild: root._beta
    }

    Row {
        id: toolRow
        anchors.top: titleBar.bottom
        width: parent.width
        height: 30

        MainMenu {
            id: mainMenu
            width: parent.width / 2
            height: parent.height
            telemetryClient: root._telemetry
            voiceClient: root._voice
            textClient: root._text
            settings: root._settings
            credentials: root._credentials
            dataLoggerPresenter: root._logger
            windowIndex: root._windowIndex
            windowType: root.windowType
            onChatRequested: chatOverlay.showChat = true
        }
        StatusToolBar {
            id: statusBar
            width: parent.width / 2
            height: parent.height
            telemetryClient: root._telemetry
            voiceClient: root._voice
            textClient: root._text
            dataLoggerPresenter: root._logger
            onChatRequested: chatOverlay.showChat = true
        }
    }

    KvSplitView {
        id: mainSplit
        anchors.top: toolRow.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        orientation: Qt.Horizontal

        PageArea {
            id: pageArea
            SplitView.fillWidth: true
            layout: root.windowType
            settings: root._settings
            windowIndex: root._windowIndex
        }

        KvDrawer {
            id: drawer
            objectName: "liveDrawer"
            title: qsTr("Live Data")
            pullFromLeft: false
            openButtonIcon: "<"
            closeButtonIcon: ">"
            minimumContentWidth: 350
            maxmimumContentWidth: 500
            isClosed: root._settings?.liveDrawerClosed ?? false
            SplitView.minimumWidth: currentMinimumWidth
            SplitView.maximumWidth: currentMaximumWidth
            SplitView.preferredWidth: root._settings?.liveDrawerWidth ?? 350
            onIsClosedToggled: closed => { if (root._settings) root._settings.liveDrawerClosed = closed }
            onWidthChanged: {
                if (mainSplit.resizing && !isClosed && root._settings)
                    root._settings.liveDrawerWidth = width
            }

            KvSplitView {
                id: drawerSplit
                anchors.fill: parent
                orientation: Qt.Vertical

                LiveDataPanel {
                    id: liveDataPanel
                    SplitView.minimumHeight: 200
                    // Leaves room below for the event panel's minimum height.
                    SplitView.maximumHeight: Math.max(SplitView.minimumHeight,
                        drawerSplit.height - liveEventPanel.SplitView.minimumHeight - drawerSplit.handleThickness)
                    SplitView.preferredHeight: root._settings?.liveValuesListHeight ?? 400
                    model: root._liveData
                    channelManager: root._channels
                    onHeightChanged: {
                        if (drawerSplit.resizing && root._settings)
                            root._settings.liveValuesListHeight = height
                    }
                }
                LiveEventPanel {
                    id: liveEventPanel
                    SplitView.minimumHeight: 200
                    SplitView.fillHeight: true
                    model: root._liveEvents
                    channelManager: root._channels
                }
            }
        }
    }

    ChatOverlay {
        id: chatOverlay
        initialX: root.width - 420
        initialY: 80
        Component.onCompleted: textClient = root._text
    }

    KvToastOverlay {
        id: toastOverlay
        anchors.fill: parent
        // The bell stays left of the drawer, clear of its "Clear" button.
        bellRightMargin: 16 + drawer.width
    }

    Connections {
        target: root._settings
        ignoreUnknownSignals: true
        function onLiveDrawerClosedChanged(closed) {
            drawer.isClosed = closed
        }
    }
}
