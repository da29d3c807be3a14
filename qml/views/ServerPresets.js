.pragma library

// The regional servers offered by the connection dialogs, one host per service
// and region. No file names them: these are placeholders, to be replaced by
// the real hosts of each region.
var regions = [
    { name: "Australia", telemetry: "telemetry.australia.placeholder.invalid",
      chat: "chat.australia.placeholder.invalid", voice: "voice.australia.placeholder.invalid" },
    { name: "North America", telemetry: "telemetry.north-america.placeholder.invalid",
      chat: "chat.north-america.placeholder.invalid", voice: "voice.north-america.placeholder.invalid" },
    { name: "Europe", telemetry: "telemetry.europe.placeholder.invalid",
      chat: "chat.europe.placeholder.invalid", voice: "voice.europe.placeholder.invalid" }
]

// Index of the first region whose host for service equals host, else the
// index of "Custom" (one past the regions).
function indexOfHost(service, host) {
    for (var i = 0; i < regions.length; ++i) {
        if (regions[i][service] === host)
            return i
    }
    return regions.length
}
