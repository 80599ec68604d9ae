import QtQuick
import Bervasto.Ui

// The coloured label of a case status (by its stored name). The background is the given colour,
// or the status colour at 14 % opacity. The text is the status colour, darkened on a light theme
// and lightened on a dark one as far as it takes to stay readable (4.5:1) on the badge, whether
// the badge sits on the page or on a card.
Rectangle {
    id: badge

    property string status: "underReview"
    property color backgroundColor: "transparent"

    readonly property var _styles: ({
        underReview: { color: "#E08A00", label: "قيد النظر" },
        judged: { color: "#2E7D32", label: "محكوم" },
        appealed: { color: "#6A4FB3", label: "مستأنف" },
        closed: { color: "#607D8B", label: "منتهية" },
        struck: { color: "#C62828", label: "مشطوبة" }
    })
    readonly property var _style: _styles[status] || _styles.underReview
    readonly property color statusColor: _style.color
    readonly property string label: _style.label

    implicitWidth: labelText.implicitWidth + 16
    implicitHeight: labelText.implicitHeight + 4
    radius: 12
    readonly property color textColor: {
        let shown = statusColor
        for (const below of [Theme.surface, Theme.cardColor])
            shown = readableOn(shown, over(color, below))
        return shown
    }

    // `top` painted over the opaque `bottom`.
    function over(top, bottom) {
        const a = top.a
        return Qt.rgba(top.r * a + bottom.r * (1 - a), top.g * a + bottom.g * (1 - a), top.b * a + bottom.b * (1 - a), 1)
    }
    function luminance(c) {
        const channel = v => v <= 0.04045 ? v / 12.92 : Math.pow((v + 0.055) / 1.055, 2.4)
        return 0.2126 * channel(c.r) + 0.7152 * channel(c.g) + 0.0722 * channel(c.b)
    }
    // The contrast ratio of two opaque colours, 1 to 21.
    function contrast(a, b) {
        const la = luminance(a)
        const lb = luminance(b)
        return (Math.max(la, lb) + 0.05) / (Math.min(la, lb) + 0.05)
    }
    // `text` mixed towards black on a light background, white on a dark one, in steps of 5 %, until
    // it clears 4.5:1 (with a little to spare for rounding); the hue stays.
    function readableOn(text, background) {
        const toward = luminance(background) > 0.18 ? Qt.rgba(0, 0, 0, 1) : Qt.rgba(1, 1, 1, 1)
        let shown = text
        for (let step = 1; step <= 20 && contrast(shown, background) < 4.6; ++step)
            shown = over(Qt.rgba(toward.r, toward.g, toward.b, step / 20), text)
        return shown
    }

    color: backgroundColor.a > 0 ? backgroundColor : Theme.withAlpha(statusColor, 0.14)
    Accessible.role: Accessible.StaticText
    Accessible.name: label

    Text {
        id: labelText
        anchors.centerIn: parent
        text: badge.label
        textFormat: Text.PlainText
        font.family: Theme.fontFamily
        font.pixelSize: Theme.labelSmall.pixelSize
        font.weight: Font.DemiBold
        color: badge.textColor
    }
}
