<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh">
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
    <name>KvTitleBar</name>
    <message>
        <source>BETA</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>KvToastOverlay</name>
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
    <name>Main</name>
    <message>
        <source>Live Data</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>MainMenu</name>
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
    <name>SettingsView</name>
    <message>
        <source>Connection Settings</source>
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
        <source>Vehicle Name</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Password</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Use SSL/TLS</source>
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
        <source>Vehicle Name</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Password</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Use SSL/TLS</source>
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
