import QtQuick

// A filled triangle pointing down (rotate for other directions).
Canvas {
    id: triangle

    property color color: Style.colorForeground

    implicitWidth: 12
    implicitHeight: 8
    onColorChanged: requestPaint()
    onWidthChanged: requestPaint()
    onHeightChanged: requestPaint()
    onPaint: {
        const ctx = getContext("2d")
        ctx.reset()
        ctx.fillStyle = triangle.color
        ctx.beginPath()
        ctx.moveTo(0, 0)
        ctx.lineTo(width, 0)
        ctx.lineTo(width / 2, height)
        ctx.closePath()
        ctx.fill()
    }
}
