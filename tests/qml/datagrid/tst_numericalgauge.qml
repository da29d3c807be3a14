import QtQuick
import QtTest
import Korvan 1.0
import Korvan.UIComponents 1.0
import "qrc:/qml/components"

// The numerical gauge: header, value, font sizes, the edit button and its
// settings, on the real catalogue and a RealtimeChannelData fed by the tests.
Item {
    id: root
    width: 1000
    height: 700

    Component {
        id: gaugeComponent
        NumericalGauge {}
    }

    // The value as the gauge drew it before: fitted on every change.
    Component {
        id: fittingText
        KvText {
            horizontalAlignment: Text.AlignRight
            verticalAlignment: Text.AlignVCenter
            font.family: "Jetbrains Mono"
            font.bold: true
            fontSizeMode: Text.Fit
            minimumPixelSize: 6
        }
    }

    Component {
        id: loaderComponent
        ComponentLoader {
            x: 100
            y: 100
            width: 450
            height: 150
        }
    }

    // A row of the live values panel as a drag source.
    Rectangle {
        id: liveRow
        property var draggedChannelID: 0
        width: 20
        height: 20
        z: 10
        Drag.keys: ["KorvanID"]
        Drag.hotSpot.x: 10
        Drag.hotSpot.y: 10
    }

    TestCase {
        name: "NumericalGauge"
        when: windowShown

        function init() {
            failOnWarning(/.*/)
            testSetup.reset()
        }

        function modify(cmd, path, value) {
            config.modify(null, cmd, path, value, ConfigurationPresenter.Client)
        }

        // One group with a 1 by 2 grid; gives the path of its first component.
        function makeComponent() {
            modify(ConfigurationCommand.Append, "gridGroups")
            modify(ConfigurationCommand.Resize, "gridGroups[0].gridViews", 1)
            modify(ConfigurationCommand.Resize, "gridGroups[0].gridViews[0].components", 2)
            return "gridGroups[0].gridViews[0].components[0]"
        }

        function test_value_shows_a_dash_until_one_arrives() {
            const id = testSetup.channelIds().battery
            const gauge = createTemporaryObject(gaugeComponent, root, { channelId: id, width: 300, height: 100 })
            compare(gauge.valueText.text, "-")
            compare(gauge.headerText.text, "Battery")
            testSetup.feed(id, 12.345)
            compare(gauge.valueText.text, "12.35")
            compare(gauge.valueText.font.family, "Jetbrains Mono")
            verify(gauge.valueText.font.bold)
            compare(gauge.valueText.horizontalAlignment, Text.AlignRight)
        }

        function test_units_in_the_header_and_with_the_value() {
            const id = testSetup.channelIds().coolant
            const gauge = createTemporaryObject(gaugeComponent, root, { channelId: id, width: 300, height: 100 })
            testSetup.feed(id, 21.46)
            compare(gauge.headerText.text, "Coolant Temp")
            const units = findChild(gauge, "gaugeUnits")
            compare(units.text, "°C")
            compare(units.opacity, 0.5)
            compare(gauge.valueText.text, "21.5")
            gauge.showUnits = true
            compare(gauge.valueText.text, "21.5 °C")
            // A channel without a value yet shows the dash again.
            gauge.channelId = testSetup.channelIds().gearEvent + 1
            compare(gauge.valueText.text, "-")
        }

        // Values that come faster than frames are drawn: the first at once,
        // the latest of the rest with the next frame.
        function test_values_between_frames_show_the_latest() {
            const id = testSetup.channelIds().battery
            const gauge = createTemporaryObject(gaugeComponent, root, { channelId: id, width: 300, height: 100 })
            testSetup.feed(id, 1.25)
            compare(gauge.valueText.text, "1.25")
            testSetup.feed(id, 2.5)
            testSetup.feed(id, 3.75)
            tryCompare(gauge.valueText, "text", "3.75")
            compare(gauge.valueModel.value, 3.75)
        }

        // Batches that leave the value as shown (other channels, the same
        // value again) ask the window for no frame, also while values wait
        // for frames.
        function test_unchanged_values_draw_no_frame() {
            const id = testSetup.channelIds().rpm
            const other = testSetup.channelIds().coolant
            const gauge = createTemporaryObject(gaugeComponent, root, { channelId: id, width: 300, height: 100 })
            testSetup.feed(id, 1250)
            testSetup.feed(other, 20)
            waitForRendering(gauge)
            const window = root.Window.window
            let frames = 0
            const count = () => ++frames
            window.frameSwapped.connect(count)
            for (let i = 0; i < 5; ++i) {
                testSetup.feed(other, 21 + i)
                testSetup.feed(id, 1250)
                wait(20)
            }
            wait(100)
            window.frameSwapped.disconnect(count)
            compare(frames, 0)
            compare(gauge.valueText.text, "1250")
            testSetup.feed(id, 2500)
            tryCompare(gauge.valueText, "text", "2500")
        }

        function test_font_sizes_data() {
            return [
                { tag: "fixed", dynamic: false, width: 300, height: 100, header: 24, value: 48 },
                { tag: "fixed, tall", dynamic: false, width: 100, height: 300, header: 24, value: 48 },
                { tag: "dynamic, wide", dynamic: true, width: 300, height: 100, header: 30, value: 50 },
                { tag: "dynamic, tall", dynamic: true, width: 100, height: 300, header: 15, value: 150 },
                { tag: "dynamic, square", dynamic: true, width: 200, height: 200, header: 30, value: 100 },
            ]
        }

        function test_font_sizes(data) {
            const gauge = createTemporaryObject(gaugeComponent, root, {
                dynamicFontSize: data.dynamic, width: data.width, height: data.height })
            compare(gauge.headerText.font.pixelSize, data.header)
            compare(gauge.headerText.fontSizeMode, Text.Fit)
            // The value's size is fitted once per length and gauge size.
            const fit = findChild(gauge, "gaugeValueFit")
            compare(fit.font.pixelSize, data.value)
            compare(fit.fontSizeMode, Text.Fit)
        }

        // The value drawn as a text fitted on every value would draw it: the
        // same font size and the same pixels, for short, long and changing
        // values and after a resize.
        function test_fitted_value_matches_a_fitting_text_data() {
            return [
                { tag: "short", values: [1.5], sizes: [[300, 100]] },
                { tag: "long", values: [-123456789.125], sizes: [[300, 100]] },
                { tag: "changing", values: [1.5, 12.25, 12.75, -98765.5, 3], sizes: [[300, 100]] },
                { tag: "resized", values: [12.25, -98765.5], sizes: [[300, 100], [150, 120], [420, 90]] },
                { tag: "lengths again", values: [1.5, 12.25, 2.5, 12.75, 1.5], sizes: [[300, 100], [150, 120]] },
            ]
        }

        function test_fitted_value_matches_a_fitting_text(data) {
            const id = testSetup.channelIds().coolant
            const gauge = createTemporaryObject(gaugeComponent, root, {
                channelId: id, dynamicFontSize: true, width: data.sizes[0][0], height: data.sizes[0][1] })
            const reference = createTemporaryObject(fittingText, root, { y: 350 })
            for (const size of data.sizes) {
                gauge.width = size[0]
                gauge.height = size[1]
                for (const v of data.values) {
                    testSetup.feed(id, v)
                    const shown = gauge.valueText
                    reference.width = shown.width
                    reference.height = shown.height
                    reference.font.pixelSize = gauge.valueFontSize
                    reference.text = shown.text
                    compare(shown.fontInfo.pixelSize, reference.fontInfo.pixelSize, shown.text)
                    const drawn = grabImage(shown)
                    const expected = grabImage(reference)
                    verify(drawn.equals(expected), "pixels of " + shown.text + " at " + size)
                }
            }
        }

        function test_wider_than_high_by_default() {
            const gauge = createTemporaryObject(gaugeComponent, root)
            compare(gauge.implicitWidth, 3 * gauge.implicitHeight)
        }

        function test_edit_button_only_with_a_path_data() {
            return [{ tag: "with a path", path: "gridGroups[0].gridViews[0].components[0]" },
                    { tag: "without", path: "" }]
        }

        function test_edit_button_only_with_a_path(data) {
            const gauge = createTemporaryObject(gaugeComponent, root, {
                path: data.path, uiLayer: 2, width: 300, height: 100 })
            mouseMove(gauge, 150, 70)
            const shown = data.path.length > 0
            tryCompare(gauge.editButton, "visible", shown)
            verify(Qt.colorEqual(gauge.color, shown ? Style.colorLayers[3] : "transparent"))
            if (shown) {
                compare(gauge.editButton.width, 40)
                compare(gauge.editButton.x, gauge.width - 44)
                compare(gauge.editButton.y, 4)
                compare(gauge.editButton.focusPolicy, Qt.NoFocus)
                // On the button, which takes the hover, the pointer is still over the gauge.
                mouseMove(gauge.editButton)
                verify(gauge.editButton.visible)
            }
            mouseMove(root, 900, 650)
            tryCompare(gauge.editButton, "visible", false)
            verify(Qt.colorEqual(gauge.color, "transparent"))
        }

        function test_closing_the_settings_hides_the_edit_button() {
            const gauge = createTemporaryObject(gaugeComponent, root, {
                path: makeComponent(), width: 300, height: 100 })
            mouseMove(gauge, 150, 70)
            tryCompare(gauge.editButton, "visible", true)
            mouseClick(gauge.editButton)
            tryCompare(gauge.settings, "opened", true)
            compare(gauge.settings.width, 600)
            compare(gauge.settings.background.border.width, 3)
            gauge.settings.close()
            tryCompare(gauge.settings, "visible", false)
            compare(gauge.editButton.visible, false)
        }

        // The picker edits the client layout, also when a channel is dropped on it.
        function test_settings_pick_the_channel() {
            const path = makeComponent()
            const loader = createTemporaryObject(loaderComponent, root, { path: path })
            tryVerify(() => loader.item !== null)
            const gauge = loader.item
            compare(gauge.channelId, 0)
            compare(gauge.path, path)
            compare(gauge.uiLayer, 1)
            verify(!gauge.dynamicFontSize)
            gauge.settings.open()
            // Where the picker is only once the popup has finished opening.
            tryCompare(gauge.settings, "opened", true)
            let picker = null
            tryVerify(() => (picker = findChild(gauge.settings.contentItem, "gaugeChannelPicker")) !== null)
            compare(picker.label, "Channel")
            compare(picker.labelWidth, 200)
            compare(picker.path, path + ".numericalConfig")
            compare(picker.configType, ConfigurationPresenter.Client)

            const rpm = testSetup.channelIds().rpm
            liveRow.draggedChannelID = rpm
            liveRow.x = 900
            liveRow.y = 650
            liveRow.Drag.active = true
            // Aimed again at every try: the popup's layout may still settle.
            let nudge = 0
            tryVerify(() => {
                const target = picker.mapToItem(root, 250, picker.height / 2)
                nudge = 1 - nudge
                liveRow.x = target.x - 10 + nudge
                liveRow.y = target.y - 10
                return picker.hasDragDropHover
            }, 5000, "the picker takes the drag")
            liveRow.Drag.drop()
            liveRow.Drag.active = false

            compare(testSetup.clientDocument().gridGroups[0].gridViews[0].components[0].numericalConfig.channelId, rpm)
            compare(gauge.channelId, rpm)
            compare(gauge.headerText.text, "Engine Speed")
            compare(picker.displayText, "Engine Speed")
            compare(testSetup.functionDocument(), "")
            gauge.settings.close()
        }
    }
}
