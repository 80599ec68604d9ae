import QtQuick
import QtQuick.Layouts
import QtTest
import Bervasto.Ui
import "../../support/qml/Tools.js" as Tools

// What the components show of the theme's settings: filled fields with 12 px corners and no
// border line in any state, standard height, the label floating to the start; app bar titles at
// the start and no change when content scrolls under the bar; cards without elevation. Each
// setting changed in the theme changes the components, so none is a constant of its own.
Item {
    id: root
    width: 600
    height: 500

    Component {
        id: fieldComponent
        FilledTextField { width: 300; label: "الاسم" }
    }
    Component {
        id: pageComponent
        Item {
            property alias bar: pageBar
            property alias flick: pageFlick
            width: 400
            height: 300
            AppBar { id: pageBar; width: parent.width; title: "القائمة" }
            Flickable {
                id: pageFlick
                anchors.top: pageBar.bottom
                width: parent.width
                height: 200
                contentHeight: 1000
                Rectangle { width: parent.width; height: 1000; color: "transparent" }
            }
        }
    }
    Component {
        id: cardComponent
        AppCard { width: 300; height: 100; clickable: true }
    }

    TestCase {
        name: "ThemeSettings"
        when: windowShown

        function initTestCase() {
            verify(Rtl.apply(root.Window.window))
        }
        function cleanup() {
            themeSettings.reset()
        }

        function field(properties) {
            return createTemporaryObject(fieldComponent, root, properties || {})
        }

        function test_fields_are_filled_with_no_border_line_in_any_state_data() {
            return [
                { tag: "idle" },
                { tag: "hovered", hover: true },
                { tag: "focused", focus: true },
                { tag: "filled in", text: "أحمد" },
                { tag: "with an error", error: "الاسم مطلوب" },
                { tag: "disabled", enabled: false }
            ]
        }
        function test_fields_are_filled_with_no_border_line_in_any_state(data) {
            const f = field({ text: data.text || "", errorText: data.error || "", enabled: data.enabled !== false })
            if (data.hover)
                mouseMove(f, 150, 28)
            if (data.focus)
                f.forceInputFocus()
            waitForRendering(f)
            compare(f.container.radius, 12)
            verify(f.container.height >= 56, "standard height, not dense: " + f.container.height)
            verify(!f.borderLine.visible, "no border line")
            if (f.enabled)
                compare(f.container.color, Theme.surfaceContainerHighest)
        }

        function test_the_label_floats_to_the_start_with_focus_or_content() {
            const f = field()
            const label = Tools.findAll(f, n => n.text === "الاسم" && n.font !== undefined)[0]
            compare(label.font.pixelSize, 16)
            f.forceInputFocus()
            tryVerify(() => label.font.pixelSize === 12)
            tryCompare(label, "y", 4)
            // The start of a right-to-left line is its right.
            compare(label.effectiveHorizontalAlignment, Text.AlignRight)
            f.input.focus = false
            tryVerify(() => label.font.pixelSize === 16)
            f.text = "أحمد"
            tryVerify(() => label.font.pixelSize === 12)
        }

        function test_fields_follow_the_themes_input_settings() {
            const f = field()
            const standard = f.container.height
            themeSettings.set("inputBorderVisible", true)
            verify(f.borderLine.visible)
            f.forceInputFocus()
            compare(f.borderLine.height, 2)
            compare(f.borderLine.color, Theme.primary)
            themeSettings.set("inputDense", true)
            verify(f.container.height < standard, "dense: " + f.container.height + " < " + standard)
            themeSettings.set("inputFilled", false)
            compare(f.container.color, Qt.rgba(0, 0, 0, 0))
            const label = Tools.findAll(f, n => n.text === "الاسم" && n.font !== undefined)[0]
            themeSettings.set("inputLabelAtStart", false)
            compare(label.horizontalAlignment, Text.AlignHCenter)
            themeSettings.reset()
            verify(!f.borderLine.visible)
            compare(f.container.height, standard)
        }

        function test_app_bar_title_at_the_start_and_no_change_when_scrolled_under() {
            const page = createTemporaryObject(pageComponent, root)
            const title = Tools.findOne(page.bar, "appBarTitle")
            compare(title.effectiveHorizontalAlignment, Text.AlignRight)
            compare(page.bar.scrollTarget, page.flick)
            verify(!page.bar.scrolledUnder)
            page.flick.contentY = 300
            verify(page.bar.scrolledUnder)
            compare(page.bar.elevation, 0)
            compare(page.bar.color, Theme.surface)

            themeSettings.set("appBarScrolledUnderElevation", 3)
            compare(page.bar.color, Theme.surfaceContainer)
            page.flick.contentY = 0
            compare(page.bar.color, Theme.surface)
            themeSettings.set("appBarCenterTitle", true)
            compare(title.horizontalAlignment, Text.AlignHCenter)
        }

        function test_cards_have_no_elevation() {
            const card = createTemporaryObject(cardComponent, root)
            const shadow = Tools.findOne(card, "cardShadow")
            compare(card.background.radius, 16)
            verify(!shadow.visible, "no shadow")
            themeSettings.set("cardElevation", 2)
            verify(shadow.visible)
        }
    }
}
