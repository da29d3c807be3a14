.pragma library

// Keys that type text (letters, digits, punctuation, Space, Return): taken as
// the push-to-talk key they could no longer be typed in the chat.
function typesText(key, text) {
    if (key === 0x01000004 || key === 0x01000005) // Return, Enter
        return true
    if (key >= 0x20 && key <= 0xff)
        return true
    return text.length > 0 && text.charCodeAt(0) >= 0x20 && text.charCodeAt(0) !== 0x7f
}
