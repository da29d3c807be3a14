.pragma library

// Enumeration identifiers: bits 0-19 the enumeration, bit 20 user-defined.

const userBit = 1 << 20

function EnumId(enumId, user = false) {
    return ((enumId & 0xFFFFF) | (user ? userBit : 0)) >>> 0
}

function enumIdValue(id) {
    return id & 0xFFFFF
}

function enumIdUser(id) {
    return (id & userBit) !== 0
}

function enumIdValid(id) {
    return id !== 0
}

function enumIdFromRaw(id) {
    return id
}

function enumIdToRaw(id) {
    return id
}
