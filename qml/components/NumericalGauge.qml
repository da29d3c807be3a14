import QtQuick
import Korvan 1.0
import Korvan.UIComponents 1.0

// The live value of one channel under a header with its name and units.
// With a path it is configurable: hovering shows an edit button.
Rectangle {
    id: gauge

    property int channelId: 0
    property string path: ""
    property int uiLayer: 1
    property bool dynamicFontSize: false
    property bool showUnits: false

    readonly property bool configurable: path.length > 0
    readonly property alias valueModel: valueModel
    readonly property alias headerText: nameText
    readonly property alias valueText: value
    readonly property alias editButton: editButton
    readonly property alias settings: settings
    readonly property real headerFontSize: !dynamicFontSize ? 24 : width > height ? height * 0.3 : width * 0.15
    readonly property real valueFontSize: dynamicFontSize ? height * 0.5 : 48

    property bool _showEdit: false
    // Fitted value sizes by text length, for the current gauge size.
    property var _fitSizes: ({})
    property real _valuePixelSize: valueFontSize
    property bool _fitReady: false

    implicitHeight: 100
    implicitWidth: implicitHeight * 3
    color: _showEdit ? Style.colorLayers[uiLayer + 1] : "transparent"

    function _fitLength() {
        if (!_fitReady)
            return
        const length = value.text.length
        const known = _fitSizes[length]
        if (known !== undefined) {
            _valuePixelSize = known
            return
        }
        if (valueFit.text.length !== length)
            valueFit.text = value.text
        _fitSizes[length] = valueFit.fontInfo.pixelSize
        _valuePixelSize = valueFit.fontInfo.pixelSize
    }

    function _refit() {
        _fitSizes = {}
        _fitLength()
    }

    RealtimeChannelValueModel {
        id: valueModel
        realTimeDataSource: typeof realtimeChannelData !== "undefined" ? realtimeChannelData : null
        channelId: gauge.channelId
        // Values faster than the window draws are shown once a frame.
        window: gauge.Window.window
    }

    // On the gauge itself, so that the pointer stays inside while it is over
    // the edit button, which takes the hover from items beneath it.
    HoverHandler {
        onHoveredChanged: gauge._showEdit = hovered && gauge.configurable
    }

    Rectangle {
        id: header
        width: parent.width
        height: 40
        color: Style.colorLayers[gauge.uiLayer]

        KvText {
            id: nameText
            anchors.left: parent.left
            anchors.right: unitsText.left
            anchors.leftMargin: Style.dimensionPadding
            anchors.rightMargin: Style.dimensionPadding
            height: parent.height
            verticalAlignment: Text.AlignVCenter
            elide: Text.ElideRight
            fontSizeMode: Text.Fit
            minimumPixelSize: 6
            font.pixelSize: gauge.headerFontSize

            ChannelProperty on text {
                channelId: gauge.channelId
                property: ChannelProperty.Name
            }
        }
        KvText {
            id: unitsText
            objectName: "gaugeUnits"
            anchors.right: parent.right
            anchors.rightMargin: Style.dimensionPadding
            width: Math.min(implicitWidth, parent.width / 2)
            height: parent.height
            verticalAlignment: Text.AlignVCenter
            horizontalAlignment: Text.AlignRight
            opacity: 0.5
            fontSizeMode: Text.Fit
            minimumPixelSize: 6
            font.pixelSize: gauge.headerFontSize
            text: valueModel.units
        }
    }

    // The value's fitted size: a text of the same length in this monospaced
    // font fits the same size, so fitting (several layouts) runs once per
    // length and gauge size, not on every value.
    KvText {
        id: valueFit
        objectName: "gaugeValueFit"
        anchors.fill: value
        visible: false
        font.family: value.font.family
        font.bold: value.font.bold
        font.pixelSize: gauge.valueFontSize
        fontSizeMode: Text.Fit
        minimumPixelSize: 6
        onWidthChanged: gauge._refit()
        onHeightChanged: gauge._refit()
        onFontChanged: gauge._refit()
        // A fit the text did by itself, after a change of its size.
        onFontInfoChanged: {
            if (gauge._fitReady && text.length === value.text.length) {
                gauge._fitSizes[text.length] = fontInfo.pixelSize
                gauge._valuePixelSize = fontInfo.pixelSize
            }
        }
    }

    KvText {
        id: value
        anchors.top: header.bottom
        anchors.bottom: parent.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.margins: Style.dimensionPadding
        horizontalAlignment: Text.AlignRight
        verticalAlignment: Text.AlignVCenter
        font.family: "Jetbrains Mono"
        font.bold: true
        font.pixelSize: gauge._valuePixelSize
        text: !valueModel.valid ? "-"
                                : gauge.showUnits ? valueModel.displayValue + " " + valueModel.units
                                                  : valueModel.displayValue
        onTextChanged: gauge._fitLength()
        Component.onCompleted: {
            gauge._fitReady = true
            gauge._fitLength()
        }
    }

    KvFontIconButton {
        id: editButton
        objectName: "gaugeEditButton"
        anchors.top: parent.top
        anchors.right: parent.right
        anchors.margins: 4
        width: 40
        height: 40
        visible: gauge._showEdit
        codePoint: FontIcons.edit
        focusPolicy: Qt.NoFocus
        onClicked: settings.open()
    }

    NumericalGaugeSettings {
        id: settings
        path: gauge.path
        onClosed: gauge._showEdit = false
    }
}
