import QtQuick
import QtQuick.Layouts
import Bervasto.Ui
import Bervasto.Navigation
import Bervasto.Payments

// "الأتعاب المتفق عليها": the agreed fee of `caseId` as an edit text. "حفظ" stores what the text
// reads as (an empty or unreadable text clears the fee); "إلغاء" changes nothing. With a changed
// text, Escape or a click outside asks the discard question first. A store that fails emits
// `storeFailed()`.
AppDialog {
    id: dialog
    objectName: "feeDialog"

    property string caseId
    property alias field: amountField
    property alias feeEditor: feeEditor
    readonly property bool discardOpen: discard.asking
    property string _openedText: ""

    signal storeFailed()

    function openWith(fee) {
        amountField.text = feeEditor.plainText(fee)
        _openedText = amountField.text
        open()
    }

    title: "الأتعاب المتفق عليها"
    acceptText: "حفظ"
    rejectText: "إلغاء"
    acceptEnabled: !feeEditor.saving
    holdsEdits: amountField.text !== _openedText

    onOpened: amountField.forceInputFocus()
    onAccepted: feeEditor.store(amountField.text)

    CaseFeeEditor {
        id: feeEditor
        caseId: dialog.caseId
        onStoreFailed: dialog.storeFailed()
    }

    SheetDiscard {
        id: discard
        guarded: dialog
    }

    FilledTextField {
        id: amountField
        objectName: "feeAmountField"
        // Refused input says why beside the field (Arabic-Indic digits are no amount).
        errorText: Formats.amountHint(text)
        Layout.fillWidth: true
        label: "المبلغ (ج.م)"
        inputMethodHints: Qt.ImhFormattedNumbersOnly
        onAccepted: dialog.accept()
    }
}
