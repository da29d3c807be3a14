import QtQuick
import ColorPicker 1.0

// Hue, saturation, value and alpha of the backend's colour.
Column {
    id: sliders

    property var backend: null
    readonly property color _c: backend ? backend.currentColor : "black"
    // Greys, white and black have no hue (-1): the last valid one stays.
    property real _hue: 0

    signal editFinished

    function _write(channel, v) {
        if (!backend)
            return
        const c = backend.currentColor
        if (channel === 0)
            _hue = v
        backend.currentColor = Qt.hsva(channel === 0 ? v : _hue, channel === 1 ? v : c.hsvSaturation,
                                       channel === 2 ? v : c.hsvValue, channel === 3 ? v : c.a)
    }

    function _keepHue() {
        if (_c.hsvHue >= 0)
            _hue = _c.hsvHue
    }

    on_CChanged: _keepHue()
    Component.onCompleted: _keepHue()
    spacing: 4

    ColorSlider {
        objectName: "hue"
        width: sliders.width
        label: "H"
        value: sliders._hue
        sliderBackgroundGradient: Gradient {
            orientation: Gradient.Horizontal
            GradientStop { position: 0; color: "#ff0000" }
            GradientStop { position: 60 / 360; color: "#ffff00" }
            GradientStop { position: 120 / 360; color: "#00ff00" }
            GradientStop { position: 180 / 360; color: "#00ffff" }
            GradientStop { position: 240 / 360; color: "#0000ff" }
            GradientStop { position: 300 / 360; color: "#ff00ff" }
            GradientStop { position: 1; color: "#ff0000" }
        }
        onValueModified: v => sliders._write(0, v)
        onEditFinished: sliders.editFinished()
    }
    ColorSlider {
        objectName: "saturation"
        width: sliders.width
        label: "S"
        value: sliders._c.hsvSaturation
        sliderBackgroundGradient: Gradient {
            orientation: Gradient.Horizontal
            GradientStop { position: 0; color: Qt.hsva(sliders._hue, 0, sliders._c.hsvValue, 1) }
            GradientStop { position: 1; color: Qt.hsva(sliders._hue, sliders._c.hsvSaturation, sliders._c.hsvValue, 1) }
        }
        onValueModified: v => sliders._write(1, v)
        onEditFinished: sliders.editFinished()
    }
    ColorSlider {
        objectName: "value"
        width: sliders.width
        label: "V"
        value: sliders._c.hsvValue
        sliderBackgroundGradient: Gradient {
            orientation: Gradient.Horizontal
            GradientStop { position: 0; color: "black" }
            GradientStop { position: 1; color: Qt.rgba(sliders._c.r, sliders._c.g, sliders._c.b, 1) }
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
