import QtQuick
import QtQuick.Layouts
import Bervasto.Ui

AppWindow {
    property bool dark: false
    width: 640
    height: 640
    visible: true
    Component.onCompleted: { Theme.dark = dark; sheet.open() }
    Page {}
    BottomSheet {
        id: sheet
        initialFraction: 0.72
        ColumnLayout {
            anchors.fill: parent
            anchors.leftMargin: 24
            anchors.rightMargin: 24
            spacing: 12
            AppText { text: "جلسة جديدة"; font: Theme.titleLarge }
            RowLayout {
                spacing: 8
                OutlinedButton { text: "التاريخ: " + Formats.mediumDate(new Date(2024, 3, 26)); iconName: "calendar_today" }
                OutlinedButton { text: Formats.timeOfDay(new Date(2024, 3, 26, 9, 30)); iconName: "schedule" }
            }
            DropDownField { Layout.fillWidth: true; label: "التذكير"; model: ["بدون تذكير", "قبل يوم"]; currentIndex: 1 }
            FilledTextArea { Layout.fillWidth: true; label: "ملاحظات"; minimumLines: 2 }
            RowLayout {
                Layout.fillWidth: true
                Item { Layout.fillWidth: true }
                TextButton { text: "إلغاء" }
                FilledButton { text: "حفظ" }
            }
        }
    }
}
