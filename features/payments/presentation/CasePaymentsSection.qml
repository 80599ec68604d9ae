pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Bervasto.Ui
import Bervasto.Navigation
import Bervasto.Payments

// The card of a case's agreed fee and payments: the fee with its edit button, the collected sum,
// what remains (only with a fee; in the error colour while some is due) and the payments, newest
// first. "دفعة" and a tap on a row open the payment sheet.
AppCard {
    id: section
    objectName: "casePaymentsSection"

    property string caseId
    // The case's agreed fee: a number, or undefined when it has none.
    property var fee
    readonly property alias payments: paymentsModel
    readonly property alias lines: feeLines
    readonly property alias feeDialog: feeDialog

    CasePaymentsList {
        id: paymentsModel
        caseId: section.caseId
    }
    CaseFeeLines {
        id: feeLines
        fee: section.fee
        collected: paymentsModel.collected
    }

    ColumnLayout {
        anchors.left: parent.left
        anchors.right: parent.right
        spacing: 4

        RowLayout {
            Layout.fillWidth: true
            AppText {
                Layout.fillWidth: true
                text: "الأتعاب والمدفوعات"
                font: Theme.titleMedium
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }
            TextButton {
                objectName: "addPaymentButton"
                iconName: "add"
                text: "دفعة"
                onClicked: PaymentSheets.showPaymentSheet(section, section.caseId)
            }
        }
        RowLayout {
            Layout.fillWidth: true
            AppText {
                Layout.fillWidth: true
                text: "الأتعاب المتفق عليها"
                color: Theme.onSurfaceVariant
                // Read with its amount.
                Accessible.ignored: true
            }
            AppText {
                objectName: "feeText"
                Accessible.role: Accessible.StaticText
                Accessible.name: "الأتعاب المتفق عليها " + text
                text: feeLines.feeText
                font: Theme.bodyLarge
            }
            IconButton {
                objectName: "editFeeButton"
                iconName: "edit"
                toolTip: "تعديل الأتعاب"
                onClicked: feeDialog.openWith(section.fee)
            }
        }
        RowLayout {
            Layout.fillWidth: true
            AppText {
                Layout.fillWidth: true
                text: "المحصّل"
                color: Theme.onSurfaceVariant
                // Read with its amount.
                Accessible.ignored: true
            }
            AppText {
                objectName: "collectedText"
                Accessible.role: Accessible.StaticText
                Accessible.name: "المحصّل " + text
                text: feeLines.collectedText
                font: Theme.titleSmall
            }
        }
        RowLayout {
            Layout.fillWidth: true
            visible: feeLines.hasRemaining
            AppText {
                Layout.fillWidth: true
                text: "المتبقي"
                color: Theme.onSurfaceVariant
                // Read with its amount.
                Accessible.ignored: true
            }
            AppText {
                objectName: "remainingText"
                Accessible.role: Accessible.StaticText
                Accessible.name: "المتبقي " + text
                text: feeLines.remainingText
                font: Theme.titleSmall
                color: feeLines.remainingDue ? Theme.error : Theme.primary
            }
        }
        Rectangle {
            Layout.fillWidth: true
            implicitHeight: 1
            color: Theme.outlineVariant
        }
        RowsStatus {
            rows: paymentsModel
            namePrefix: "payments"
            emptyText: "لا توجد مدفوعات بعد"
        }
        // Rows are made only for the part of the list in the page's view.
        PageList {
            Layout.fillWidth: true
            spacing: 4
            accessibleName: "الأتعاب والمدفوعات"
            model: paymentsModel.hasError ? null : paymentsModel
            delegate: ListItem {
                required property string paymentId
                required property string amountText
                required property string detailText
                objectName: "paymentRow"
                width: ListView.view.width
                // A row kept for reuse is out of sight and out of a screen reader's reach.
                ListView.onPooled: visible = false
                ListView.onReused: visible = true
                headline: amountText
                supportingText: detailText
                supportingTextColor: Theme.onSurfaceVariant
                supportingTextFont: Theme.bodySmall
                trailingIconName: "chevron_left"
                onClicked: PaymentSheets.showPaymentSheet(section, section.caseId, paymentId)
            }
        }
    }

    FeeDialog {
        id: feeDialog
        caseId: section.caseId
        onStoreFailed: {
            const host = Sheets.noteHostOf(section)
            if (host)
                Feedback.showNote(host, Feedback.saveFailedText)
        }
    }
}
