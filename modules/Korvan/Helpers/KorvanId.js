.pragma library

// Channel identifiers: bits 0-15 base id, 16-23 index, 24 version, 25-27 device,
// 28 user, 29 event, 30 text. Results are unsigned 32-bit numbers.

const userBit = 1 << 28
const eventBit = 1 << 29
const versionBit = 1 << 24

function isUser(id) {
    return (id & userBit) !== 0
}

function isEvent(id) {
    return (id & eventBit) !== 0
}

function baseId(id) {
    return id & 0xFFFF
}

function setEvent(id) {
    return (id | eventBit) >>> 0
}

function setUser(id) {
    return (id | userBit) >>> 0
}

function setVersion(id, version) {
    return ((id & ~versionBit) | ((version & 1) << 24)) >>> 0
}

function withNewIndex(id, index) {
    return ((id & 0xFF00FFFF) | (index << 16)) >>> 0
}
