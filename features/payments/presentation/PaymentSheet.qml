import QtQuick
import QtQuick.Layouts
import Bervasto.Ui
import Bervasto.Navigation
import Bervasto.Payments

// The payment sheet: a new payment of `caseId` or the stored one `paymentId`. An amount that is no
// number stores nothing and keeps the sheet open; zero and negative amounts are stored.
EditorSheet {
    id: sheet
    objectName: "paymentSheet"

    property string caseId
    property string paymentId

    newTitle: "دفعة جديدة"
    editTitle: "تعديل الدفعة"
    // Saved and deleted without a note; shown once the record has loaded.
    quiet: true
    opensLoaded: true
    firstField: amountField
    focusFirstFieldAlways: true
    editor: PaymentEditor {
        id: paymentEditor
        caseId: sheet.caseId
        recordId: sheet.paymentId
    }

    readonly property date _day: Formats.dayStart(paymentEditor.year, paymentEditor.month - 1, paymentEditor.day)

    FilledTextField {
        id: amountField
        objectName: "paymentAmountField"
        // Refused input says why beside the field (Arabic-Indic digits are no amount).
        errorText: Formats.amountHint(text)
        Layout.fillWidth: true
        label: "المبلغ (ج.م)"
        inputMethodHints: Qt.ImhFormattedNumbersOnly
        text: paymentEditor.form.amount
        onTextChanged: paymentEditor.form.amount = text
    }
    OutlinedButton {
        objectName: "paymentDateButton"
        Layout.fillWidth: true
        iconName: "calendar_today"
        text: paymentEditor.hasDate ? "التاريخ: " + Formats.mediumDate(sheet._day) : "تحديد التاريخ"
        onClicked: datePicker.openAt(paymentEditor.hasDate ? sheet._day : new Date())
    }
    FilledTextField {
        objectName: "paymentNoteField"
        Layout.fillWidth: true
        label: "ملاحظة"
        text: paymentEditor.form.note
        onTextChanged: paymentEditor.form.note = text
    }

    DatePickerDialog {
        id: datePicker
        objectName: "paymentDatePicker"
        onAccepted: paymentEditor.setDay(pendingDate.getFullYear(), pendingDate.getMonth() + 1, pendingDate.getDate())
    }
}
