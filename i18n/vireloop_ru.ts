<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ru">
<context>
    <name>ChatOverlay</name>
    <message>
        <source>Chat</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Send</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ColorSlider</name>
    <message>
        <source>Use the Plus or Minus key to increase or decrease values.
Press Shift or Ctrl+Shift Key to more precise adjustments</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>CommandLineParser</name>
    <message>
        <source>Set application locale, e.g. --locale en, --locale en_AU, --locale ja, etc.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>locale</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show this help information.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show application version information.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Korvan application suite</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ConfigChannelPicker</name>
    <message>
        <source>Channel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show Groups</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>CredentialsView</name>
    <message>
        <source>Saved Vehicles</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Vehicle Name</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Enter vehicle name…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Password</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Enter password…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Delete Selected</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>DataGridSetup</name>
    <message>
        <source>New Grid</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>New Group</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Data Grid Setup</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Groups</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Unnamed Group</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Add Group</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Import Group</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Grid Group (*.gridgroup)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Group Name</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save Group</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Delete Group</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Grids</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Unnamed Grid</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Add Grid</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Import Grid</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Data Grid (*.datagrid)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Grid Name</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save Grid</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Delete Grid</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Grid Layout</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Rows</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Columns</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>DataGridView</name>
    <message>
        <source>Edit Grid Settings</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>DragDropItemList</name>
    <message>
        <source>Paste Here</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cut</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Copy</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Paste</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Delete</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>FileMenu</name>
    <message>
        <source>File</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Connect</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Disconnect</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Connect Voice</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Disconnect Voice</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Connect Text Chat</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Disconnect Text Chat</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Connection Settings</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Voice Settings</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Text Chat Settings</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Manage Saved Vehicles</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Language</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Exit</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>KvColorPicker</name>
    <message>
        <source>Color Picker</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>OK</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>History</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Delete</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Clear History</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>RGB</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>HSV</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>KvConfirmButton</name>
    <message>
        <source>Are you sure?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Yes</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>KvConfirmPopup</name>
    <message>
        <source>Are you sure?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Yes</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>KvDataLoggerTimePlot</name>
    <message>
        <source>Edit Plot Settings</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>ms/div</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>KvDataLoggerTimePlotAxisOptions</name>
    <message>
        <source>Y Axis Min</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Y Axis Max</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Autoscale</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Off</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Channel 1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Channel 2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Channel 3</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Channel 4</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Channel 5</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Channel 6</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Channel 7</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Channel 8</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>KvDataLoggerTimePlotSetup</name>
    <message>
        <source>Channel %1</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>KvDataLoggerTimePlotSetupQuickAdd</name>
    <message>
        <source>Available Channels:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Filter</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Selected Channels:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Options</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>KvDataLoggerXYPlot</name>
    <message>
        <source>X Channel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Auto Scale X</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>X Min</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>X Max</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Connect Points</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Y Autoscale</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Off</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Channel %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Y Min</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Y Max</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>KvFileDialog</name>
    <message>
        <source>Save</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>KvFilterComboBox</name>
    <message>
        <source>Filter</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>KvFontIconButton</name>
    <message>
        <source>Are you sure?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Yes</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>KvNotificationLog</name>
    <message>
        <source>Notification log</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No warnings or errors recorded</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>KvTitleBar</name>
    <message>
        <source>BETA</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>LiveDataPanel</name>
    <message>
        <source>Data Channels</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Filter</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>LiveDataSetup</name>
    <message>
        <source>New Page</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>New Group</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Live Data Setup</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Groups</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Unnamed Group</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Add Group</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Import Group</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Logging Group (*.logginggroup)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Group Name</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save Group</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Delete Group</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Pages</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Unnamed Page</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Add Page</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Import Page</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Logging Page (*.loggingpage)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Page Name</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Plot Count</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save Page</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Delete Page</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>LiveEventPanel</name>
    <message>
        <source>just now</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 seconds ago</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 minutes ago</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>over an hour ago</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Event List</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Clear</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>LoggerMenu</name>
    <message>
        <source>Logger</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Resume Logging</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Pause Logging</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Set Default Window (ms): </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Clear Logged Data</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save Log to File</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save Visible Window to File</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Load Log from File</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Set Default Window (ms)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Window Duration (ms)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>OK</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save log to file</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Data Log File (*.dlf)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save visible window to file</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Load log from file</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>LogsDownload</name>
    <message>
        <source>Failed to fetch available logs</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Invalid folder selected</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Download folder updated</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Storage info unavailable</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Used %1 of %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> second</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> seconds</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Unknown size</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Please select a download folder</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Failed to start download</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Select download folder</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Folder selection canceled</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Refresh logs</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Choose folder</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save to:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Finish current log</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Delete all logs from device</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>All logs deleted</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>View in browser</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Download canceled</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Download log</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Delete log from device</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Log deleted</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Download failed: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Unknown error</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Main</name>
    <message>
        <source>Live Data</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>OpenConfig</name>
    <message>
        <source>Open Configuration</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Display Configuration (*.kvdconfig)</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>OpenSWUpdate</name>
    <message>
        <source>Open Software Update</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>SaveConfig</name>
    <message>
        <source>Save Configuration</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Display Configuration (*.kvdconfig)</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>SaveLog</name>
    <message>
        <source>Choose Log Folder</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>SavedVehicleCombo</name>
    <message>
        <source>Saved Vehicles</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ServerHostFields</name>
    <message>
        <source>Server</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Custom</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Host</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ServerLoginFields</name>
    <message>
        <source>Use SSL/TLS</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Vehicle Name</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Password</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>SettingsView</name>
    <message>
        <source>Connection Settings</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Use SSL</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Disconnect</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Connect</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>StatusToolBar</name>
    <message>
        <source>Telemetry [%1] %2 kbit/s</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Telemetry Disconnected</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Voice Connected [%1]</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Voice Disconnected</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Chat Connected [%1]</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Chat Disconnected</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open Chat Console</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TextSettingsView</name>
    <message>
        <source>Text Chat Settings</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Connection Settings</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Display Name</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Disconnect</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Connect</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TrackView</name>
    <message>
        <source>Accel: %1%</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Brake: %1 kPa</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Gear: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>N/A</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Speed: %1 kph</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Power: %1 kW</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Torque: %1 Nm</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 g</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ViewMenu</name>
    <message>
        <source>Grid</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Plots</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Track</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Track + Grid</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Plot + Grid</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Plot + Plot</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>View</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show Chat Console</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Window Count</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Type</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Set Track File</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Set GPX File</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Connect Waypoints</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Choose a track map GeoJSON file</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>GeoJSON files (*.geojson)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>All files (*)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Choose a GPX file</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>GPX files (*.gpx)</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>VoiceSettingsView</name>
    <message>
        <source>This key types text in the chat; choose another one.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Voice Settings</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Connection Settings</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Priority:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>(0=highest, 10=lowest)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Disconnect</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Connect</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Push-to-Talk (PTT)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Enable Push-to-Talk</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>PTT Key:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Press key...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Rebind</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Audio Settings</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Enable Audio Playback</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Voice Activity Detection</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Status:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>PTT Active</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>PTT Inactive</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Voice Detected</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Silent</source>
        <translation type="unfinished"></translation>
    </message>
</context>
</TS>
