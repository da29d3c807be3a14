import QtQuick
import QtQuick.Window

// The window's own title bar: icon, title, window buttons. The title area
// moves the window; a double click toggles maximised and normal.
Rectangle {
    id: bar

    // The window (a QWindow) and the provider of the pointer's screen position.
    property var quickView: null
    property var cursorProvider: null
    property bool isBetaBuild: false
    property string title: Qt.application.organization + " " + Qt.application.name + " - " + Qt.application.version
    property url iconSource: "qrc:/assets/vireloop-icon.png"
    property Component hamburgerDelegate: null
    property Component menuDelegate: null
    property Component extraMenuDelegate: null
    readonly property bool windowMaximised: quickView !== null && quickView.visibility === Window.Maximized

    property point _pressPoint: Qt.point(0, 0)
    property bool _systemMove: false

    function toggleMaximised() {
        if (!quickView)
            return
        if (windowMaximised)
            quickView.showNormal()
        else
            quickView.showMaximized()
    }

    implicitHeight: 26
    color: Style.colorAppBackground

    Image {
        id: icon
        x: 5
        width: bar.height
        height: bar.height
        visible: bar.iconSource.toString().length > 0
        source: bar.iconSource
        mipmap: true
        fillMode: Image.PreserveAspectFit
    }

    Row {
        id: delegates
        anchors.left: icon.visible ? icon.right : bar.left
        anchors.leftMargin: 5
        height: bar.height
        Loader { sourceComponent: bar.hamburgerDelegate; height: bar.height }
        Loader { sourceComponent: bar.menuDelegate; height: bar.height }
        Loader { sourceComponent: bar.extraMenuDelegate; height: bar.height }
    }

    Item {
        id: titleArea
        objectName: "titleArea"
        anchors.left: delegates.right
        anchors.right: buttons.left
        height: bar.height

        KvText {
            anchors.centerIn: parent
            width: Math.min(implicitWidth, parent.width)
            text: bar.title
            elide: Text.ElideRight
        }

        MouseArea {
            anchors.fill: parent
            onPressed: mouse => {
                bar._pressPoint = mapToItem(null, mouse.x, mouse.y)
                bar._systemMove = false
            }
            onPositionChanged: {
                if (!bar.quickView || bar.quickView.visibility !== Window.Windowed || bar._systemMove)
                    return
                // Where the platform cannot place windows itself (Wayland), the
                // window manager moves it; elsewhere this falls back to placing it.
                if (typeof bar.quickView.startSystemMove === "function" && bar.quickView.startSystemMove()) {
                    bar._systemMove = true
                    return
                }
                const pointer = bar.cursorProvider ? bar.cursorProvider.cursorPos() : null
                if (!pointer)
                    return
                bar.quickView.x = pointer.x - bar._pressPoint.x
                bar.quickView.y = pointer.y - bar._pressPoint.y
            }
            onDoubleClicked: bar.toggleMaximised()
        }
    }

    Rectangle {
        x: bar.width - 160 - width
        anchors.verticalCenter: parent.verticalCenter
        visible: bar.isBetaBuild
        width: beta.implicitWidth + 10
        height: beta.implicitHeight + 4
        radius: 3
        color: "#f0a800"

        KvText {
            id: beta
            anchors.centerIn: parent
            text: qsTr("BETA")
            color: "black"
            font.pixelSize: 10
            font.bold: true
        }
    }

    Row {
        id: buttons
        anchors.right: parent.right
        height: bar.height

        KvTitleBarButton {
            objectName: "minimiseButton"
            height: bar.height
            iconSource: "qrc:/assets/menu-minimise.png"
            onClicked: if (bar.quickView) bar.quickView.showMinimized()
        }
        KvTitleBarButton {
            objectName: "maximiseButton"
            height: bar.height
            iconSource: bar.windowMaximised ? "qrc:/assets/menu-restore.png" : "qrc:/assets/menu-maximise.png"
            onClicked: bar.toggleMaximised()
        }
        KvTitleBarButton {
            objectName: "closeButton"
            height: bar.height
            iconSource: "qrc:/assets/menu-close.png"
            hoverColor: Style.colorError
            onClicked: Qt.quit()
        }
    }
}
