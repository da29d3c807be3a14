import QtQuick
import QtTest
import Korvan.UIComponents
import Korvan.Helpers

TestCase {
    name: "Helpers"

    function test_korvanId_data() {
        return [
            { tag: "withNewIndex", got: () => KorvanId.withNewIndex(16777316, 2), expected: 16908388 },
            { tag: "withNewIndex replaces", got: () => KorvanId.withNewIndex(16908388, 0), expected: 16777316 },
            { tag: "baseId", got: () => KorvanId.baseId(16842859), expected: 107 },
            { tag: "isEvent of an event", got: () => KorvanId.isEvent(553648130), expected: true },
            { tag: "isEvent of a channel", got: () => KorvanId.isEvent(16777316), expected: false },
            { tag: "isUser", got: () => KorvanId.isUser(0x10000001), expected: true },
            { tag: "setEvent", got: () => KorvanId.setEvent(16777316), expected: 16777316 + 0x20000000 },
            { tag: "setUser", got: () => KorvanId.setUser(1), expected: 0x10000001 },
            { tag: "setVersion clears", got: () => KorvanId.setVersion(16777316, 0), expected: 100 },
            { tag: "setVersion uses bit 0", got: () => KorvanId.setVersion(100, 3), expected: 16777316 },
            // Bit 31 set: results stay unsigned.
            { tag: "withNewIndex bit 31", got: () => KorvanId.withNewIndex(0x80000064, 1), expected: 0x80010064 },
            { tag: "setEvent bit 31", got: () => KorvanId.setEvent(0x80000000), expected: 0xA0000000 },
            { tag: "setVersion bit 31", got: () => KorvanId.setVersion(0x80000000, 1), expected: 0x81000000 },
            { tag: "EnumId", got: () => KorvanEnumId.EnumId(0x123456), expected: 0x23456 },
            { tag: "EnumId user", got: () => KorvanEnumId.EnumId(5, true), expected: 0x100005 },
            { tag: "enumIdValue", got: () => KorvanEnumId.enumIdValue(0x100005), expected: 5 },
            { tag: "enumIdUser", got: () => KorvanEnumId.enumIdUser(0x100005), expected: true },
            { tag: "enumIdValid of 0", got: () => KorvanEnumId.enumIdValid(0), expected: false },
            { tag: "enumIdToRaw", got: () => KorvanEnumId.enumIdToRaw(0x100005), expected: 0x100005 },
        ]
    }

    function test_korvanId(data) {
        compare(data.got(), data.expected)
    }

    function test_nextNumber_data() {
        return [
            { tag: "empty", list: [], expected: 0 },
            { tag: "first above 0", list: [2, 3], expected: 0 },
            { tag: "one element", list: [0], expected: 1 },
            { tag: "gap", list: [0, 1, 3], expected: 2 },
            { tag: "no gap", list: [0, 1, 2], expected: 3 },
            { tag: "duplicates before a gap", list: [0, 0, 1, 3], expected: 2 },
            { tag: "duplicates at the end", list: [0, 1, 1], expected: 2 },
            { tag: "duplicated last", list: [0, 1, 2, 2], expected: 3 },
        ]
    }

    function test_nextNumber(data) {
        compare(NextNumber.nextNumber(data.list), data.expected)
    }

    function test_paths_data() {
        return [
            { tag: "stem", got: () => PathHelper.stemPath("a.b[2].c"), expected: "a.b[2]" },
            { tag: "leaf", got: () => PathHelper.leafFieldName("a.b[2].c"), expected: "c" },
            { tag: "leaf without dot", got: () => PathHelper.leafFieldName("gridGroups"), expected: "gridGroups" },
            { tag: "stem without dot", got: () => PathHelper.stemPath("gridGroups"), expected: "" },
            { tag: "stem of empty", got: () => PathHelper.stemPath(""), expected: "" },
        ]
    }

    function test_paths(data) {
        compare(data.got(), data.expected)
    }

    function test_align_data() {
        return [
            { tag: "h 0", got: () => AlignHelper.getHAlign(Text, 0), expected: Text.AlignLeft },
            { tag: "h 1", got: () => AlignHelper.getHAlign(Text, 1), expected: Text.AlignHCenter },
            { tag: "h 2", got: () => AlignHelper.getHAlign(Text, 2), expected: Text.AlignLeft },
            { tag: "h 3", got: () => AlignHelper.getHAlign(Text, 3), expected: Text.AlignRight },
            { tag: "v 0", got: () => AlignHelper.getVAlign(Text, 0), expected: Text.AlignTop },
            { tag: "v 3", got: () => AlignHelper.getVAlign(Text, 3), expected: Text.AlignBottom },
            { tag: "v 7", got: () => AlignHelper.getVAlign(Text, 7), expected: Text.AlignVCenter },
        ]
    }

    function test_align(data) {
        compare(data.got(), data.expected)
    }

    function test_interpolate_data() {
        // Unsorted on purpose: the mapping sorts the points in place.
        const two = [{ px: 10, py: 100 }, { px: 0, py: 0 }]
        const three = [{ px: 20, py: 0 }, { px: 0, py: 0 }, { px: 10, py: 100 }]
        return [
            { tag: "between", points: two, x: 2.5, expected: 25 },
            { tag: "above the last", points: two, x: 12, expected: 100 },
            { tag: "below the first", points: two, x: -1, expected: 0 },
            { tag: "second segment", points: three, x: 15, expected: 50 },
        ]
    }

    function test_interpolate(data) {
        const points = data.points.slice()
        compare(Mapping.interpolateValue(points, "px", "py", data.x), data.expected)
        compare(points.map(p => p.px), data.points.map(p => p.px).sort((a, b) => a - b))
    }

    function test_gauge() {
        const t = Enums.GaugeType
        const all = [t.NoGauge, t.Bar, t.Camera, t.Dial, t.Image, t.Value, t.Text, t.Time, t.CroppedImage,
                     t.ColourFade, t.MultiImage, t.Status, t.CroppedCircularImage, t.LayerGroup]
        compare(all.filter(Gauge.isStaticGauge), [t.NoGauge, t.Image])
        compare(all.filter(Gauge.isDynamicGauge).length, all.length - 2)
        compare(all.filter(Gauge.isAngularGauge), [t.Dial, t.CroppedCircularImage])
        compare(all.filter(Gauge.isLayerType), [t.LayerGroup])
        compare(all.filter(Gauge.isTextType), [t.Text])
        compare(all.filter(Gauge.hasChannel), [t.Bar, t.Dial, t.Value, t.Time, t.CroppedImage, t.ColourFade,
                                               t.MultiImage, t.Status, t.CroppedCircularImage])
    }
}
