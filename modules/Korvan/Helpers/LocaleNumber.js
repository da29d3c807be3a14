.pragma library

// Numbers as a user types and reads them, in the locale a field's validator
// uses (an empty name is the program's locale): under German "1,5" is 1.5
// and "2.500" is 2500.

function _locale(name) {
    return name ? Qt.locale(name) : Qt.locale()
}

// The number text holds, or NaN when it holds none.
function read(text, localeName) {
    const trimmed = String(text ?? "").trim()
    if (trimmed.length === 0)
        return NaN
    try {
        const value = Number.fromLocaleString(_locale(localeName), trimmed)
        return isFinite(value) ? value : NaN
    } catch (e) {
        return NaN
    }
}

// value as a field shows it, without group separators: with the given
// number of decimals, or in its shortest exact form.
function show(value, localeName, decimals) {
    const number = Number(value)
    if (!isFinite(number))
        return ""
    const locale = _locale(localeName)
    // -128 is the shortest form that reads back as the same number.
    const text = decimals === undefined ? number.toLocaleString(locale, "g", -128)
                                        : number.toLocaleString(locale, "f", decimals)
    return locale.groupSeparator ? text.split(locale.groupSeparator).join("") : text
}
