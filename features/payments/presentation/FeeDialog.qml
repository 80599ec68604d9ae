import QtQuick
import QtQuick.Layouts
import Bervasto.Ui
import Bervasto.Payments

// "الأتعاب المتفق عليها": the agreed fee of `caseId` as an edit text. "حفظ" stores what the text
// reads as (an empty or unreadable text clears the fee); "إلغاء" changes nothing.
AppDialog {
    id: dialog
    objectName: "feeDialog"

    property string caseId
    property alias field: amountField
    property alias feeEditor: feeEditor

    function openWith(fee) {
        amountField.text = feeEditor.plainText(fee)
        open()
    }

    title: "الأتعاب المتفق عليها"
    acceptText: "حفظ"
    rejectText: "إلغاء"
    acceptEnabled: !feeEditor.saving

    onOpened: amountField.forceInputFocus()
    onAccepted: feeEditor.store(amountField.text)

    CaseFeeEditor {
        id: feeEditor
        caseId: dialog.caseId
        onStoreFailed: error => console.warn(error)
    }

    FilledTextField {
        id: amountField
        objectName: "feeAmountField"
        Layout.fillWidth: true
        label: "المبلغ (ج.م)"
        inputMethodHints: Qt.ImhFormattedNumbersOnly
        onAccepted: dialog.accept()
    }
}
