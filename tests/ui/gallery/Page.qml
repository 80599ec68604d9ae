import QtQuick
import QtQuick.Layouts
import Bervasto.Ui

// A plain screen behind the popups of the gallery.
ColumnLayout {
    anchors.fill: parent
    spacing: 0
    AppBar { Layout.fillWidth: true; title: "الموكلون"; showBack: true; IconButton { iconName: "search" } }
    Repeater {
        model: ["أحمد محمود", "شركة النيل للتجارة", "منى إبراهيم", "محمد علي"]
        ListItem {
            required property string modelData
            required property int index
            Layout.fillWidth: true
            leadingIconName: index === 1 ? "apartment" : "person"
            headline: modelData
            supportingText: Formats.toArabicDigits("0100 123 45" + index + "7")
            trailingIconName: "chevron_left"
        }
    }
    Item { Layout.fillHeight: true }
}
