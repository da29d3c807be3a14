.pragma library

// Windows 0 to 3 keep their page layout in a settings property; the others
// have none: they show no page, and choosing one for them is not kept.
var propertyCount = 4

function key(index) {
    return "windowType" + index
}

function hasLayout(index) {
    return index >= 0 && index < propertyCount
}

function windowType(settings, index) {
    return settings && hasLayout(index) ? settings[key(index)] : ""
}

function setWindowType(settings, index, value) {
    if (settings && hasLayout(index))
        settings[key(index)] = value
}

// A free-form number, or fallback when absent or not a number.
function customNumber(settings, name, fallback) {
    var stored = settings && settings.custom ? settings.custom[name] : undefined
    var number = Number(stored)
    return stored === undefined || stored === "" || !isFinite(number) ? fallback : number
}
