import QtQuick
import QtQuick.Layouts
import Bervasto.Ui
import Bervasto.Navigation
import Bervasto.Expenses

// The expense sheet: a new expense of `caseId` or the stored one `expenseId`. An amount that is
// no number above 0 stores nothing and keeps the sheet open.
EditorSheet {
    id: sheet
    objectName: "expenseSheet"

    property string caseId
    property string expenseId

    newTitle: "مصروف جديد"
    editTitle: "تعديل المصروف"
    // Saved and deleted without a note; shown once the record has loaded.
    quiet: true
    opensLoaded: true
    firstField: amountField
    editor: ExpenseEditor {
        id: expenseEditor
        caseId: sheet.caseId
        recordId: sheet.expenseId
    }

    FilledTextField {
        id: amountField
        objectName: "expenseAmountField"
        // Refused input says why beside the field (Arabic-Indic digits are no amount).
        errorText: Formats.amountHint(text)
        Layout.fillWidth: true
        label: "المبلغ"
        inputMethodHints: Qt.ImhFormattedNumbersOnly
        text: expenseEditor.form.amount
        onTextChanged: expenseEditor.form.amount = text
        AppText {
            anchors.right: parent.right
            anchors.top: parent.top
            text: "ج.م"
            color: Theme.onSurfaceVariant
        }
    }
    ValueField {
        objectName: "expenseCategoryField"
        Layout.fillWidth: true
        label: "النوع"
        model: expenseEditor.categoryOptions
        value: expenseEditor.form.category
        onPicked: value => expenseEditor.form.category = value
    }
    FilledTextField {
        objectName: "expenseDescriptionField"
        Layout.fillWidth: true
        label: "ملاحظات"
        text: expenseEditor.form.description
        onTextChanged: expenseEditor.form.description = text
    }
}
