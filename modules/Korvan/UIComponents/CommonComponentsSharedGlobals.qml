pragma Singleton
import QtQml

// The last filter texts typed into any channel picker and any event picker,
// and the areas of the window's live panels from which rows are dragged.
QtObject {
    property string lastConfigChannelPickerText: ""
    property string lastConfigChannelPickerEventText: ""
    property var liveDragSources: []
}
