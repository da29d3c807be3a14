import QtQuick
import Korvan.UIComponents 1.0
import "WindowSettings.js" as WindowSettings

// The View menu: the chat console, the window count and page type, and the
// track sources.
KvMenu {
    id: viewMenu

    property var settings: null
    property int windowIndex: 0
    // This window's page layout, as PageArea shows it.
    property string windowType: ""
    // The window the file dialogs open in.
    property var parentWindow: null

    readonly property var _windowTypes: [
        { name: qsTr("Grid"), value: "grid" }, { name: qsTr("Plots"), value: "plots" },
        { name: qsTr("Track"), value: "track" }, { name: qsTr("Track + Grid"), value: "track+grid" },
        { name: qsTr("Plot + Grid"), value: "plot+grid" }, { name: qsTr("Plot + Plot"), value: "plot+plot" }
    ]

    signal chatRequested

    // The two track sources exclude each other: the other is cleared first.
    function chooseTrackFile(url) {
        settings.gpxFilePath = ""
        settings.trackMapGeoJsonFilePath = url.toString()
    }

    function chooseGpxFile(url) {
        settings.trackMapGeoJsonFilePath = ""
        settings.gpxFilePath = url.toString()
    }

    function _folderOf(path) {
        const text = String(path)
        const slash = text.lastIndexOf("/")
        return slash > 0 ? text.substring(0, slash) : ""
    }

    title: qsTr("View")

    KvMenuItem {
        objectName: "showChat"
        text: qsTr("Show Chat Console")
        icon.name: FontIcons.chat_add_on
        onTriggered: viewMenu.chatRequested()
    }
    KvMenuSeparator {}
    KvMenu {
        id: windowCountMenu
        title: qsTr("Window Count")

        Instantiator {
            model: 4
            delegate: RadioMenuItem {
                required property int index
                text: String(index + 1)
                current: (viewMenu.settings?.windowCount ?? 0) === index + 1
                onChosen: viewMenu.settings.windowCount = index + 1
            }
            onObjectAdded: (index, object) => windowCountMenu.insertItem(index, object)
            onObjectRemoved: (index, object) => windowCountMenu.removeItem(object)
        }
    }
    KvMenu {
        id: typeMenu
        title: qsTr("Type")

        Instantiator {
            model: viewMenu._windowTypes
            delegate: RadioMenuItem {
                required property var modelData
                text: modelData.name
                current: viewMenu.windowType === modelData.value
                onChosen: WindowSettings.setWindowType(viewMenu.settings, viewMenu.windowIndex, modelData.value)
            }
            onObjectAdded: (index, object) => typeMenu.insertItem(index, object)
            onObjectRemoved: (index, object) => typeMenu.removeItem(object)
        }
    }
    KvMenuItem {
        text: qsTr("Set Track File")
        icon.name: FontIcons.laps
        onTriggered: trackDialog.open()
    }
    KvMenuItem {
        text: qsTr("Set GPX File")
        icon.name: FontIcons.route
        onTriggered: gpxDialog.open()
    }
    KvMenuItem {
        objectName: "connectWaypoints"
        text: qsTr("Connect Waypoints")
        icon.name: FontIcons.route
        checkable: true
        checked: viewMenu.settings?.connectGpxWaypoints ?? false
        onToggled: viewMenu.settings.connectGpxWaypoints = checked
    }

    KvFileDialog {
        id: trackDialog
        objectName: "trackFileDialog"
        parentWindow: viewMenu.parentWindow
        title: qsTr("Choose a track map GeoJSON file")
        nameFilters: [qsTr("GeoJSON files (*.geojson)"), qsTr("All files (*)")]
        currentFolder: viewMenu._folderOf(viewMenu.settings?.trackMapGeoJsonFilePath ?? "")
        onAccepted: viewMenu.chooseTrackFile(chosenFile)
    }
    KvFileDialog {
        id: gpxDialog
        objectName: "gpxFileDialog"
        parentWindow: viewMenu.parentWindow
        title: qsTr("Choose a GPX file")
        nameFilters: [qsTr("GPX files (*.gpx)"), qsTr("All files (*)")]
        onAccepted: viewMenu.chooseGpxFile(chosenFile)
    }
}
