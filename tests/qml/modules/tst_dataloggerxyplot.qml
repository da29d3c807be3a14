import QtQuick
import QtTest
import Korvan.UIComponents

Item {
    id: root
    width: 600
    height: 400

    Component {
        id: plotComponent
        KvDataLoggerXYPlot {
            width: 600
            height: 400
        }
    }

    TestCase {
        name: "KvDataLoggerXYPlot"
        when: windowShown

        function findChild(item, name) {
            if (!item)
                return null
            if (item.objectName === name)
                return item
            for (let i = 0; i < item.children.length; ++i) {
                const found = findChild(item.children[i], name)
                if (found)
                    return found
            }
            return null
        }

        // The popup's content is made by a loader once it is open.
        function setting(view, name) {
            return findChild(view.settingsPopup.contentItem.item, name)
        }

        function test_defaults() {
            const view = createTemporaryObject(plotComponent, root)
            const plot = view.plot
            compare(plot.xChannelId, 0)
            compare(plot.xValueMin, 0)
            compare(plot.xValueMax, 100)
            compare(plot.autoScaleX, false)
            compare(plot.connectPoints, true)
            compare(plot.plottedIds.length, 8)
            compare(plot.plottedColors.length, 8)
            compare(plot.valueMin, 0)
            compare(plot.valueMax, 16000)
            compare(plot.disableRendering, false)
            compare(findChild(view, "xCaption").text, "X: 0 to 100")
            plot.xValueMax = 250.5
            compare(findChild(view, "xCaption").text, "X: 0 to 250" + Qt.locale().decimalPoint + "5")
        }

        function test_dropsFillTheFirstEmptySlot() {
            const view = createTemporaryObject(plotComponent, root)
            const ids = view.plot.plottedIds
            ids[0] = 11
            view.plot.plottedIds = ids
            verify(view.dropChannel(22))
            compare(view.plot.plottedIds[1], 22)
            verify(view.dropChannel(33))
            compare(view.plot.plottedIds[2], 33)
            view.plot.plottedIds = [1, 2]
            verify(!view.dropChannel(4))
        }

        function test_settingsPopup() {
            const view = createTemporaryObject(plotComponent, root)
            view.settingsPopup.open()
            tryCompare(view.settingsPopup, "opened", true)
            compare(view.plot.disableRendering, true)
            let autoX = null
            tryVerify(() => (autoX = setting(view, "autoScaleXCheck")) !== null)
            mouseClick(autoX)
            compare(view.plot.autoScaleX, true)
            const connect = setting(view, "connectPointsCheck")
            mouseClick(connect)
            compare(view.plot.connectPoints, false)
            const combo = setting(view, "yAutoscaleCombo")
            compare(combo.count, 9)
            compare(combo.currentIndex, 1)
            combo.activated(0)
            compare(view.plot.autoscaleIndex, -1)
            combo.activated(3)
            compare(view.plot.autoscaleIndex, 2)
            const channel = setting(view, "channelInput4")
            channel.text = "77"
            channel.editingFinished()
            compare(view.plot.plottedIds[4], 77)
            const xChannel = setting(view, "xChannelInput")
            xChannel.text = "12"
            xChannel.editingFinished()
            compare(view.plot.xChannelId, 12)
            view.settingsPopup.close()
            tryCompare(view.plot, "disableRendering", false)
        }

        // Range fields show their numbers and take the typed ones as the
        // locale writes them ("12,5" under German), and keep the value for
        // text that is no number.
        function test_rangeFieldsReadTheLocale_data() {
            const point = Qt.locale().decimalPoint
            return [
                { tag: "x max", input: "xMaxInput", property: "xValueMax", text: "12" + point + "5", value: 12.5 },
                { tag: "y min", input: "yMinInput", property: "valueMin", text: "-3" + point + "25", value: -3.25 },
                { tag: "no number", input: "xMinInput", property: "xValueMin", text: "-", value: 0.75 },
            ]
        }

        function test_rangeFieldsReadTheLocale(data) {
            const view = createTemporaryObject(plotComponent, root)
            view.plot[data.property] = 0.75
            view.settingsPopup.open()
            tryCompare(view.settingsPopup, "opened", true)
            let field = null
            tryVerify(() => (field = setting(view, data.input)) !== null)
            compare(field.text, "0" + Qt.locale().decimalPoint + "75")
            mouseClick(field)
            keyClick(Qt.Key_A, Qt.ControlModifier)
            for (const c of data.text)
                keyClick(c)
            keyClick(Qt.Key_Tab)
            compare(view.plot[data.property], data.value)
        }
    }
}
