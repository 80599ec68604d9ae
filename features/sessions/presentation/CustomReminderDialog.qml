import QtQuick
import QtQuick.Layouts
import Bervasto.Ui
import Bervasto.Navigation

// "تذكير مخصص": a value and its unit (minutes per unit, a day at first). "تم" hands both to
// `chosen`; the session's editor decides whether they make a lead, and wrong input changes nothing.
AppDialog {
    id: dialog
    objectName: "customReminderDialog"

    property int unit: 1440
    property alias valueField: valueField

    signal chosen(string text, int unit)

    function openEmpty() {
        valueField.text = ""
        unit = 1440
        open()
    }

    title: "تذكير مخصص"
    acceptText: "تم"
    rejectText: "إلغاء"

    onOpened: valueField.forceInputFocus()
    onAccepted: chosen(valueField.text, unit)

    RowLayout {
        Layout.fillWidth: true
        LayoutMirroring.enabled: true
        LayoutMirroring.childrenInherit: true
        spacing: 8
        FilledTextField {
            id: valueField
            objectName: "customLeadValue"
            Layout.fillWidth: true
            label: "القيمة"
            inputMethodHints: Qt.ImhDigitsOnly
            onAccepted: dialog.accept()
        }
        ValueField {
            objectName: "customLeadUnit"
            Layout.preferredWidth: 120
            label: ""
            model: [{ value: 1, label: "دقيقة" }, { value: 60, label: "ساعة" }, { value: 1440, label: "يوم" }]
            value: dialog.unit
            onPicked: value => dialog.unit = value
        }
    }
}
