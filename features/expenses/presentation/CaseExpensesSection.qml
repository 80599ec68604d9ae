pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Bervasto.Ui
import Bervasto.Navigation
import Bervasto.Expenses

// The card of one case's expenses with their total; "إضافة" and a tap on a row open the expense
// sheet.
AppCard {
    id: section
    objectName: "caseExpensesSection"

    property string caseId
    readonly property alias expenses: expensesModel

    CaseExpensesList {
        id: expensesModel
        caseId: section.caseId
    }

    ColumnLayout {
        anchors.left: parent.left
        anchors.right: parent.right
        spacing: 4

        RowLayout {
            Layout.fillWidth: true
            AppText {
                Layout.fillWidth: true
                text: "المصاريف"
                font: Theme.titleMedium
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }
            TextButton {
                objectName: "addExpenseButton"
                iconName: "add"
                text: "إضافة"
                Accessible.name: "إضافة مصروف"
                onClicked: ExpenseSheets.showExpenseSheet(section, section.caseId)
            }
        }
        RowsStatus {
            rows: expensesModel
            namePrefix: "expenses"
            emptyText: "لا توجد مصاريف بعد"
        }
        // Rows are made only for the part of the list in the page's view.
        PageList {
            Layout.fillWidth: true
            spacing: 4
            accessibleName: "المصاريف"
            model: expensesModel.hasError ? null : expensesModel
            delegate: ListItem {
                required property string expenseId
                required property string amountText
                required property string categoryLabel
                required property string description
                objectName: "expenseRow"
                width: ListView.view.width
                // A row kept for reuse is out of sight and out of a screen reader's reach.
                ListView.onPooled: visible = false
                ListView.onReused: visible = true
                headline: categoryLabel
                supportingText: description
                supportingTextColor: Theme.onSurfaceVariant
                supportingTextFont: Theme.bodySmall
                supportingTextLines: 1
                trailingText: amountText
                trailingTextFont: Theme.bodyLarge
                onClicked: ExpenseSheets.showExpenseSheet(section, section.caseId, expenseId)
            }
        }
        Rectangle {
            Layout.fillWidth: true
            visible: !expensesModel.hasError && expensesModel.count > 0
            implicitHeight: 1
            color: Theme.outlineVariant
        }
        RowLayout {
            Layout.fillWidth: true
            visible: !expensesModel.hasError && expensesModel.count > 0
            AppText {
                Layout.fillWidth: true
                text: "الإجمالي"
                font: Theme.labelLarge
                // Read with the amount.
                Accessible.ignored: true
            }
            AppText {
                objectName: "expensesTotal"
                Accessible.role: Accessible.StaticText
                Accessible.name: "الإجمالي " + text
                text: expensesModel.totalText
                font.family: Theme.fontFamily
                font.pixelSize: Theme.titleMedium.pixelSize
                font.bold: true
                color: Theme.primary
            }
        }
    }
}
