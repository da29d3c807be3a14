.pragma library
.import Korvan.UIComponents 1.0 as UI

function isStaticGauge(type) {
    const t = UI.Enums.GaugeType
    return type === t.NoGauge || type === t.Image
}

function isDynamicGauge(type) {
    return !isStaticGauge(type)
}

function isAngularGauge(type) {
    const t = UI.Enums.GaugeType
    return type === t.Dial || type === t.CroppedCircularImage
}

function isLayerType(type) {
    return type === UI.Enums.GaugeType.LayerGroup
}

function isTextType(type) {
    return type === UI.Enums.GaugeType.Text
}

function hasChannel(type) {
    const t = UI.Enums.GaugeType
    return [t.Bar, t.Dial, t.Value, t.CroppedImage, t.ColourFade, t.MultiImage, t.Status,
            t.Time, t.CroppedCircularImage].indexOf(type) >= 0
}
