import QtQuick
import Bervasto.Ui

// The coloured label of a case status (by its stored name). The background is the given colour,
// or the status colour at 14 % opacity.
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
    color: backgroundColor.a > 0 ? backgroundColor : Theme.withAlpha(statusColor, 0.14)

    Text {
        id: labelText
        anchors.centerIn: parent
        text: badge.label
        textFormat: Text.PlainText
        font.family: Theme.fontFamily
        font.pixelSize: Theme.labelSmall.pixelSize
        font.weight: Font.DemiBold
        color: badge.statusColor
    }
}
