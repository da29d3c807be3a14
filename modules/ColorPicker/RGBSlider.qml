import QtQuick
import ColorPicker 1.0

// Red, green, blue and alpha of the backend's colour.
Column {
    id: sliders

    property var backend: null
    readonly property color _c: backend ? backend.currentColor : "black"

    signal editFinished

    function _write(channel, v) {
        if (!backend)
            return
        const c = backend.currentColor
        backend.currentColor = Qt.rgba(channel === 0 ? v : c.r, channel === 1 ? v : c.g, channel === 2 ? v : c.b,
                                       channel === 3 ? v : c.a)
    }

    spacing: 4

    ColorSlider {
        objectName: "red"
        width: sliders.width
        label: "R"
        value: sliders._c.r
        sliderBackgroundGradient: Gradient {
            orientation: Gradient.Horizontal
            GradientStop { position: 0; color: Qt.rgba(0, sliders._c.g, sliders._c.b, 1) }
            GradientStop { position: 1; color: Qt.rgba(1, sliders._c.g, sliders._c.b, 1) }
        }
        onValueModified: v => sliders._write(0, v)
        onEditFinished: sliders.editFinished()
    }
    ColorSlider {
        objectName: "green"
        width: sliders.width
        label: "G"
        value: sliders._c.g
        sliderBackgroundGradient: Gradient {
            orientation: Gradient.Horizontal
            GradientStop { position: 0; color: Qt.rgba(sliders._c.r, 0, sliders._c.b, 1) }
            GradientStop { position: 1; color: Qt.rgba(sliders._c.r, 1, sliders._c.b, 1) }
        }
        onValueModified: v => sliders._write(1, v)
        onEditFinished: sliders.editFinished()
    }
    ColorSlider {
        objectName: "blue"
        width: sliders.width
        label: "B"
        value: sliders._c.b
        sliderBackgroundGradient: Gradient {
            orientation: Gradient.Horizontal
            GradientStop { position: 0; color: Qt.rgba(sliders._c.r, sliders._c.g, 0, 1) }
            GradientStop { position: 1; color: Qt.rgba(sliders._c.r, sliders._c.g, 1, 1) }
        }
        onValueModified: v => sliders._write(2, v)
        onEditFinished: sliders.editFinished()
    }
    ColorSlider {
        objectName: "alpha"
        width: sliders.width
        label: "A"
        value: sliders._c.a
        sliderBackgroundGradient: Gradient {
            orientation: Gradient.Horizontal
            GradientStop { position: 0; color: Qt.rgba(sliders._c.r, sliders._c.g, sliders._c.b, 0) }
            GradientStop { position: 1; color: Qt.rgba(sliders._c.r, sliders._c.g, sliders._c.b, 1) }
        }
        onValueModified: v => sliders._write(3, v)
        onEditFinished: sliders.editFinished()
    }
}
