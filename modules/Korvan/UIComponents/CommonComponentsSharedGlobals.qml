pragma Singleton
import QtQml

// The last filter texts typed into any channel picker and any event picker.
QtObject {
    property string lastConfigChannelPickerText: ""
    property string lastConfigChannelPickerEventText: ""
}
