import QtQuick
import QtTest
import Bervasto.Ui

Item {
    id: root
    width: 800
    height: 600

    property int actionClicks: 0

    Component {
        id: emptyComponent
        EmptyState { width: 400; height: 300 }
    }
    Component {
        id: actionComponent
        FilledButton { text: "إضافة موكل"; onClicked: root.actionClicks++ }
    }
    Component {
        id: badgeComponent
        StatusBadge {}
    }
    Component {
        id: iconTileComponent
        Rectangle {
            property alias icon: tileIcon
            width: 48
            height: 48
            color: "white"
            Icon { id: tileIcon; anchors.centerIn: parent; size: 48; color: "black" }
        }
    }
    Component {
        id: cardComponent
        AppCard {
            property int taps: 0
            width: 300
            height: 120
            AppText { text: "دعوى ١٢" }
            onClicked: taps++
        }
    }
    Component {
        id: fieldComponent
        FilledTextField { width: 300; label: "الاسم" }
    }

    function findByName(item, name) {
        if (item.objectName === name)
            return item
        for (let i = 0; i < item.children.length; ++i) {
            const found = findByName(item.children[i], name)
            if (found)
                return found
        }
        return null
    }

    // The contrast ratio of two colours as the accessibility guidelines define it, the first
    // painted over the second when it is translucent.
    function over(top, bottom) {
        return Qt.rgba(top.r * top.a + bottom.r * (1 - top.a), top.g * top.a + bottom.g * (1 - top.a),
                       top.b * top.a + bottom.b * (1 - top.a), 1)
    }
    function contrastRatio(a, b) {
        const lum = c => [c.r, c.g, c.b].map(v => v <= 0.03928 ? v / 12.92 : Math.pow((v + 0.055) / 1.055, 2.4))
                                        .reduce((sum, v, i) => sum + [0.2126, 0.7152, 0.0722][i] * v, 0)
        const [hi, lo] = [lum(a), lum(b)].sort((x, y) => y - x)
        return (hi + 0.05) / (lo + 0.05)
    }

    TestCase {
        name: "Views"
        when: windowShown

        function initTestCase() {
            Rtl.apply(root.Window.window)
        }

        function test_empty_state_without_action() {
            const empty = createTemporaryObject(emptyComponent, root, { message: "لا توجد دعاوى", iconName: "gavel" })
            verify(!empty.hasAction)
            const message = root.findByName(empty, "emptyStateMessage")
            compare(message.text, "لا توجد دعاوى")
            compare(message.font.pixelSize, 16)
            compare(message.color, Theme.onSurfaceVariant)
            const loader = root.findByName(empty, "emptyStateAction")
            verify(!loader.active)
            compare(loader.item, null)
        }

        function test_empty_state_with_action() {
            root.actionClicks = 0
            const empty = createTemporaryObject(emptyComponent, root,
                                                { message: "لا يوجد موكلون", iconName: "group", action: actionComponent })
            verify(empty.hasAction)
            const loader = root.findByName(empty, "emptyStateAction")
            tryVerify(() => loader.item !== null)
            compare(loader.item.text, "إضافة موكل")
            mouseClick(loader.item)
            compare(root.actionClicks, 1)
            const message = root.findByName(empty, "emptyStateMessage")
            verify(loader.mapToItem(empty, 0, 0).y >= message.mapToItem(empty, 0, 0).y + message.height + 16 - 0.5)
        }

        function test_status_badge_data() {
            return [
                { tag: "underReview", status: "underReview", color: "#e08a00", label: "قيد النظر" },
                { tag: "judged", status: "judged", color: "#2e7d32", label: "محكوم" },
                { tag: "appealed", status: "appealed", color: "#6a4fb3", label: "مستأنف" },
                { tag: "closed", status: "closed", color: "#607d8b", label: "منتهية" },
                { tag: "struck", status: "struck", color: "#c62828", label: "مشطوبة" }
            ]
        }
        function test_status_badge(data) {
            const badge = createTemporaryObject(badgeComponent, root, { status: data.status })
            compare(badge.label, data.label)
            compare(badge.statusColor, Qt.color(data.color))
            compare(badge.radius, 12)
            const c = Qt.color(data.color)
            fuzzyCompare(badge.color.r, c.r, 0.002)
            fuzzyCompare(badge.color.b, c.b, 0.002)
            fuzzyCompare(badge.color.a, 0.14, 0.005)
            const text = badge.children[0]
            compare(text.text, data.label)
            compare(text.font.weight, Font.DemiBold)
            compare(badge.implicitWidth, text.implicitWidth + 16)
            compare(badge.implicitHeight, text.implicitHeight + 4)

            const onHeader = createTemporaryObject(badgeComponent, root, { status: data.status, backgroundColor: Theme.onPrimary })
            compare(onHeader.color, Theme.onPrimary)

            // In both themes the label stays readable on its fill, over the page and over a card
            // (4.5:1), and keeps the status's hue.
            for (const dark of [false, true]) {
                Theme.dark = dark
                const theme = dark ? "dark" : "light"
                for (const below of [Theme.surface, Theme.cardColor]) {
                    const ratio = root.contrastRatio(text.color, root.over(badge.color, below))
                    verify(ratio >= 4.5, theme + " " + data.status + ": " + ratio.toFixed(2) + ":1")
                }
                verify(root.contrastRatio(onHeader.children[0].color, onHeader.color) >= 4.5, theme + " header " + data.status)
                fuzzyCompare(text.color.hsvHue, c.hsvHue, 0.02)
            }
            Theme.dark = false
            // Where the status colour is readable already, it is the text colour itself.
            if (root.contrastRatio(c, root.over(badge.color, Theme.cardColor)) >= 4.5
                    && root.contrastRatio(c, root.over(badge.color, Theme.surface)) >= 4.5)
                compare(text.color, c)
        }

        // A tap anywhere on a clickable card counts, over its content, its padding and its
        // corners; outside it, or on a card that is not clickable, nothing does.
        function test_card_taps_data() {
            return [
                { tag: "middle", clickable: true, x: 150, y: 60, taps: 1 },
                { tag: "on the text", clickable: true, x: 270, y: 28, taps: 1 },
                { tag: "padding corner", clickable: true, x: 4, y: 4, taps: 1 },
                { tag: "far corner", clickable: true, x: 296, y: 116, taps: 1 },
                { tag: "below", clickable: true, x: 150, y: 150, taps: 0 },
                { tag: "not clickable", clickable: false, x: 150, y: 60, taps: 0 }
            ]
        }

        function test_card_taps(data) {
            const card = createTemporaryObject(cardComponent, root, { clickable: data.clickable })
            waitForRendering(card)
            mouseClick(card, data.x, data.y)
            compare(card.taps, data.taps)
        }

        function test_text_field_label_floats_and_text_mirrors() {
            const field = createTemporaryObject(fieldComponent, root)
            verify(!field.floated)
            field.input.forceActiveFocus()
            verify(field.floated)
            compare(field.labelColor, Theme.primary)
            field.text = "أحمد"
            compare(field.input.effectiveHorizontalAlignment, TextInput.AlignRight)
            field.input.focus = false
            verify(field.floated)
            field.text = ""
            verify(!field.floated)
            field.errorText = "مطلوب"
            compare(field.labelColor, Theme.error)
        }

        function test_theme_roles_against_frozen_values_data() {
            return [
                { tag: "light", dark: false, primary: "#405f91", onPrimary: "#ffffff", surface: "#f9f9ff",
                  outline: "#74777f", card: "#eeeff8", inverseSurface: "#2e3036" },
                { tag: "dark", dark: true, primary: "#aac7ff", onPrimary: "#09305f", surface: "#111318",
                  outline: "#8e9099", card: "#353a44", inverseSurface: "#e2e2e9" }
            ]
        }
        function test_theme_roles_against_frozen_values(data) {
            Theme.dark = data.dark
            compare(Theme.primary, Qt.color(data.primary))
            compare(Theme.onPrimary, Qt.color(data.onPrimary))
            compare(Theme.surface, Qt.color(data.surface))
            compare(Theme.outline, Qt.color(data.outline))
            compare(Theme.cardColor, Qt.color(data.card))
            compare(Theme.inverseSurface, Qt.color(data.inverseSurface))
            compare(Theme.fontFamily, "Cairo")
            compare(Theme.bodyLarge.family, "Cairo")
            compare(Theme.bodyLarge.pixelSize, 16)
            compare(Theme.labelSmall.pixelSize, 11)
            compare(Theme.cardRadius, 16)
            compare(Theme.fieldRadius, 12)
            Theme.dark = false
        }

        function test_formats_from_qml() {
            compare(Formats.toArabicDigits("2024-05-07"), "٢٠٢٤-٠٥-٠٧")
            compare(Formats.arabicNumber(-15), "-١٥")
            compare(Formats.arabicNumber(1000), "١٠٠٠")
            compare(Formats.money(12.5), "١٢.٥٠ ج.م")
            compare(Formats.money(-20), "-٢٠ ج.م")
            compare(Formats.parseAmount("12.5"), 12.5)
            compare(Formats.parseAmount("inf"), null)
            compare(Formats.parseAmount("١٢"), null)
            compare(Formats.mediumDate(new Date(2024, 4, 7, 15, 30)), "الثلاثاء، ٧ مايو")
            compare(Formats.fullDate(new Date(2024, 4, 7)), "الثلاثاء، ٧ مايو ٢٠٢٤")
            compare(Formats.numericDate(new Date(2025, 2, 14)), "١٤/٣/٢٠٢٥")
            compare(Formats.monthYear(new Date(2025, 2, 14)), "مارس ٢٠٢٥")
            const was24 = Formats.use24HourClock
            Formats.use24HourClock = false
            compare(Formats.timeOfDay(new Date(2024, 4, 7, 21, 5)), "٩:٠٥ م")
            Formats.use24HourClock = true
            compare(Formats.timeOfDay(new Date(2024, 4, 7, 21, 5)), "٢١:٠٥")
            Formats.use24HourClock = was24
            compare(Formats.mediumDate(undefined), "")
        }

        // The filled forms are real glyphs of their own: a filled star or house carries clearly
        // more ink than its outline.
        function test_filled_icons_are_filled_glyphs_data() {
            return [{ tag: "star", name: "star" }, { tag: "home", name: "home" }]
        }
        function test_filled_icons_are_filled_glyphs(data) {
            const ink = filled => {
                const tile = createTemporaryObject(iconTileComponent, root, { "icon.name": data.name, "icon.filled": filled })
                waitForRendering(tile)
                const image = grabImage(tile)
                let dark = 0
                for (let y = 0; y < image.height; ++y)
                    for (let x = 0; x < image.width; ++x)
                        if (Qt.color(image.pixel(x, y)).hslLightness < 0.5)
                            ++dark
                return dark
            }
            verify(Qt.fontFamilies().indexOf("Material Symbols Outlined Filled") >= 0, "the filled symbols are not loaded")
            const outlined = ink(false)
            const filled = ink(true)
            verify(outlined > 40, "the outlined " + data.name + " draws " + outlined + " dark pixels")
            verify(filled > outlined * 1.25, data.name + ": filled " + filled + " against outlined " + outlined)
        }

        function test_haptics_are_observable() {
            const before = Haptics.count
            Haptics.saved()
            compare(Haptics.lastFeedback, "lightImpact")
            Haptics.removed()
            compare(Haptics.lastFeedback, "mediumImpact")
            Haptics.selection()
            compare(Haptics.lastFeedback, "selectionClick")
            compare(Haptics.count, before + 3)
        }

        function test_localizations() {
            const l10n = AppLocalizations.of(root)
            compare(l10n.localeName, "ar")
            compare(l10n.backup, "النسخ الاحتياطي")
            compare(l10n.minutes, "المحاضر")
        }
    }
}
