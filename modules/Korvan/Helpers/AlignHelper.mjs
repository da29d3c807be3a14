// Text alignment for the gauge alignment values; textType is the QML Text type.

export function getHAlign(textType, value) {
    if (value === 0 || value === 2)
        return textType.AlignLeft
    if (value === 3)
        return textType.AlignRight
    return textType.AlignHCenter
}

export function getVAlign(textType, value) {
    if (value === 0 || value === 2)
        return textType.AlignTop
    if (value === 3)
        return textType.AlignBottom
    return textType.AlignVCenter
}
