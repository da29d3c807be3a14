.pragma library

// Windows 0 to 3 keep their page layout in a settings property; the others
// have none and keep it under a free-form key of the same name.
var propertyCount = 4
var defaultType = "plots"

function key(index) {
    return "windowType" + index
}

function windowType(settings, index) {
    if (!settings)
        return ""
    if (index >= 0 && index < propertyCount)
        return settings[key(index)]
    var stored = settings.custom ? settings.custom[key(index)] : undefined
    return stored === undefined ? defaultType : String(stored)
}

function setWindowType(settings, index, value) {
    if (!settings)
        return
    if (index >= 0 && index < propertyCount)
        settings[key(index)] = value
    else
        settings.write(key(index), value)
}

// A free-form number, or fallback when absent or not a number.
function customNumber(settings, name, fallback) {
    var stored = settings && settings.custom ? settings.custom[name] : undefined
    var number = Number(stored)
    return stored === undefined || stored === "" || !isFinite(number) ? fallback : number
}
