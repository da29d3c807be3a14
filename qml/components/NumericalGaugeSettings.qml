import QtQuick
import Korvan 1.0
import Korvan.UIComponents 1.0
import Korvan.Misc 1.0

// The settings of one numerical gauge: the channel it shows.
KvPopup {
    id: popup

    property string path: ""
    readonly property var _config: typeof config !== "undefined" ? config : null

    width: 600
    height: implicitHeight
    borderWidth: 3
    takesLiveDrags: true
    padding: 20
    rightPadding: 20 + 40

    deferredContentItem: Component {
        ConfigChannelPicker {
            objectName: "gaugeChannelPicker"
            labelWidth: 200
            root: popup._config ? popup._config.clientRoot : null
            path: popup.path + ".numericalConfig"
            idName: "channelId"
            configType: ConfigurationPresenter.Client
        }
    }
}
