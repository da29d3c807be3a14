import QtQuick
import QtTest
import Korvan.UIComponents

TestCase {
    name: "Style"

    function test_channelStatusColor_data() {
        return [
            { tag: "timed out and stale", stale: true, timedOut: true, expected: Style.colorChannelTimedOut },
            { tag: "timed out only", stale: false, timedOut: true, expected: Style.colorChannelTimedOut },
            { tag: "stale", stale: true, timedOut: false, expected: Style.colorChannelStale },
            { tag: "active", stale: false, timedOut: false, expected: Qt.color("#123456") },
        ]
    }

    function test_channelStatusColor(data) {
        compare(Style.channelStatusColor(data.stale, data.timedOut, "#123456"), data.expected)
    }

    function test_adjustColorGradient() {
        const background = Style.colorBackground
        const layers = [1, 2, 3, 4, 5, 6, 7, 8].map(i => Style["colorLayer" + i])
        Style.adjustColorGradient(10)
        for (let i = 1; i <= 8; ++i) {
            const layer = Style["colorLayer" + i]
            fuzzyCompare(layer.r, background.r + i * 10 / 255, 0.003, "red of layer " + i)
            fuzzyCompare(layer.g, background.g + i * 10 / 255, 0.003, "green of layer " + i)
            fuzzyCompare(layer.b, background.b + i * 10 / 255, 0.003, "blue of layer " + i)
            compare(layer.a, 1)
            compare(Style.colorLayers[i], layer, "colorLayers follows layer " + i)
        }
        layers.forEach((c, i) => Style["colorLayer" + (i + 1)] = c)
    }
}
