import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Bervasto.Ui
import Bervasto.Navigation
import Bervasto.Cases
import Bervasto.Sessions
import Bervasto.Expenses
import Bervasto.Payments
import Bervasto.Documents
import Bervasto.Reports

// One case: the header card, the card of its other data, and the sections of its sessions,
// expenses and fee with payments. The bar stars the case, opens its editor and deletes it after
// asking. A deleted case still shows; an id that no case has shows "لا توجد عناصر".
ScreenPage {
    id: screen

    property string recordId
    property string presetType
    readonly property alias detail: caseDetail
    readonly property caseDetailView view: caseDetail.view
    readonly property alias deleteDialog: deleteDialog

    title: "تفاصيل الدعوى"
    backFallback: "/cases"
    LayoutMirroring.enabled: true
    LayoutMirroring.childrenInherit: true

    CaseDetail {
        id: caseDetail
        caseId: screen.recordId
        onDeleted: {
            const host = screen.notesBelow()
            Router.back("/cases")
            Feedback.showNote(host, "تم حذف الدعوى")
        }
        onActionFailed: Feedback.showNote(screen.notes, Feedback.saveFailedText)
    }

    actions: [
        IconButton {
            objectName: "starButton"
            iconName: "star"
            iconFilled: caseDetail.starred
            iconColor: caseDetail.starred ? Theme.primary : Theme.onSurfaceVariant
            toolTip: "مميزة"
            accessibleCheckable: true
            accessibleChecked: caseDetail.starred
            onClicked: caseDetail.toggleStar()
        },
        IconButton {
            objectName: "printButton"
            iconName: "picture_as_pdf"
            toolTip: "تصدير ملف الدعوى"
            enabled: !casePrint.busy
            // The linter takes a method named "print" for the global function.
            onClicked: casePrint.print(screen.recordId) // qmllint disable type
        },
        IconButton {
            objectName: "editButton"
            iconName: "edit"
            toolTip: "تعديل"
            onClicked: Router.push(Locations.caseEdit(screen.recordId))
        },
        IconButton {
            objectName: "deleteButton"
            iconName: "delete"
            toolTip: "حذف"
            onClicked: deleteDialog.open()
        }
    ]

    CasePrint {
        id: casePrint
    }

    BusyIndicator {
        anchors.centerIn: parent
        visible: caseDetail.state === CaseDetail.Loading
        running: visible
    }
    AppText {
        objectName: "detailMessage"
        anchors.centerIn: parent
        width: parent.width - 48
        visible: caseDetail.state === CaseDetail.Missing
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        text: "لا توجد عناصر"
    }
    FailureText {
        anchors.centerIn: parent
        width: parent.width - 48
        visible: caseDetail.state === CaseDetail.Error
        horizontalAlignment: Text.AlignHCenter
        namePrefix: "detail"
        error: caseDetail.failure
    }

    Flickable {
        objectName: "detailBody"
        anchors.fill: parent
        visible: caseDetail.state === CaseDetail.Case
        contentHeight: column.implicitHeight + 32
        clip: true

        ColumnLayout {
            id: column
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.margins: 16
            spacing: 12

            CaseHeroCard {
                Layout.fillWidth: true
                Layout.maximumWidth: Theme.readableWidth
                Layout.alignment: Qt.AlignHCenter
                view: screen.view
            }
            CaseDetailsCard {
                Layout.fillWidth: true
                Layout.maximumWidth: Theme.readableWidth
                Layout.alignment: Qt.AlignHCenter
                details: screen.view.details
            }
            CaseSessionsSection {
                Layout.fillWidth: true
                Layout.maximumWidth: Theme.readableWidth
                Layout.alignment: Qt.AlignHCenter
                caseId: screen.recordId
            }
            CaseExpensesSection {
                Layout.fillWidth: true
                Layout.maximumWidth: Theme.readableWidth
                Layout.alignment: Qt.AlignHCenter
                caseId: screen.recordId
            }
            CasePaymentsSection {
                Layout.fillWidth: true
                Layout.maximumWidth: Theme.readableWidth
                Layout.alignment: Qt.AlignHCenter
                caseId: screen.recordId
                fee: screen.view.fee
            }
            CaseDocumentsSection {
                Layout.fillWidth: true
                Layout.maximumWidth: Theme.readableWidth
                Layout.alignment: Qt.AlignHCenter
                caseId: screen.recordId
                messenger: screen.notes
            }
        }
    }

    AppDialog {
        id: deleteDialog
        objectName: "deleteCaseDialog"
        title: "حذف الدعوى"
        text: caseDetail.deleteMessage
        acceptText: "حذف"
        rejectText: "إلغاء"
        acceptFilled: true
        acceptTonal: true
        onAccepted: caseDetail.deleteCase()
    }
}
