pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Layouts
import Bervasto.Ui
import Bervasto.Navigation
import Bervasto.Companies

// A paper's attached files: the list, "إضافة مرفق" (the file's size is checked before it is read,
// then the optional data), opening one from a private copy and deleting one after asking. Each
// action writes at once, apart from the sheet's "حفظ".
ColumnLayout {
    id: block

    property string paperId
    // Where the size note shows.
    property NoteHost notes: null
    readonly property alias list: attachmentsModel
    readonly property alias actions: attachmentActions
    readonly property alias dataDialog: metaDialog
    readonly property alias deleteDialog: confirmDelete

    spacing: 4

    function cancel() {
        metaDialog.close()
        confirmDelete.close()
        attachmentActions.cancel()
    }

    CompanyAttachmentsList {
        id: attachmentsModel
        paperId: block.paperId
    }

    CompanyAttachments {
        id: attachmentActions
        paperId: block.paperId
        onTooLarge: if (block.notes) Feedback.showNote(block.notes, "الملف أكبر من الحد المسموح (٥ ميجابايت)")
        onDataWanted: metaDialog.start()
        onFailed: if (block.notes) Feedback.showNote(block.notes, "تعذّر إتمام العملية")
    }

    RowsStatus {
        rows: attachmentsModel
        namePrefix: "attachments"
        emptyText: "لا توجد مرفقات بعد"
    }
    Repeater {
        model: attachmentsModel.hasError ? null : attachmentsModel
        ListItem {
            id: attachmentRow
            required property string attachmentId
            required property string fileName
            required property string subtitle
            objectName: "attachmentRow"
            Layout.fillWidth: true
            leadingIconName: "description"
            leadingIconColor: Theme.primary
            headline: fileName
            supportingText: subtitle
            supportingTextColor: Theme.onSurfaceVariant
            onClicked: attachmentActions.open(attachmentId, fileName)
            trailing: IconButton {
                objectName: "attachmentDelete"
                iconName: "delete"
                toolTip: "حذف"
                onClicked: confirmDelete.ask(attachmentRow.attachmentId, attachmentRow.fileName)
            }
        }
    }
    OutlinedButton {
        objectName: "addAttachment"
        iconName: "attach_file"
        text: "إضافة مرفق"
        enabled: !attachmentActions.busy
        onClicked: attachmentActions.pick()
    }

    // The attachment's own number and validity; "تخطي" or closing it attaches the file without.
    AppDialog {
        id: metaDialog
        objectName: "attachmentDataDialog"
        property bool saved: false
        property var validFrom: null
        property var validTo: null

        title: "بيانات المرفق (اختياري)"
        rejectText: "تخطي"
        acceptText: "حفظ"
        acceptFilled: true
        holdsEdits: numberField.text.length > 0 || validFrom !== null || validTo !== null

        function start() {
            saved = false
            validFrom = null
            validTo = null
            numberField.text = ""
            open()
        }
        function dateText(label, date) {
            return date ? label + ": " + Formats.mediumDate(date) : label
        }

        onAccepted: {
            saved = true
            attachmentActions.attach(numberField.text, validFrom || new Date(NaN), validTo || new Date(NaN))
        }
        onClosed: {
            if (!saved)
                attachmentActions.attach("", new Date(NaN), new Date(NaN))
            saved = true
        }

        FilledTextField {
            id: numberField
            objectName: "attachmentNumberField"
            Layout.fillWidth: true
            label: "رقم المرفق"
        }
        OutlinedButton {
            objectName: "attachmentFromButton"
            Layout.fillWidth: true
            iconName: "calendar_today"
            text: metaDialog.dateText("بداية السريان", metaDialog.validFrom)
            onClicked: {
                metaPicker.target = "from"
                metaPicker.openAt(metaDialog.validFrom || new Date())
            }
        }
        OutlinedButton {
            objectName: "attachmentToButton"
            Layout.fillWidth: true
            iconName: "calendar_today"
            text: metaDialog.dateText("نهاية السريان", metaDialog.validTo)
            onClicked: {
                metaPicker.target = "to"
                metaPicker.openAt(metaDialog.validTo || new Date())
            }
        }
    }

    // Typed data is not dropped by a stray click: "تجاهل" attaches the file without it.
    SheetDiscard {
        guarded: metaDialog
    }

    DatePickerDialog {
        id: metaPicker
        property string target: ""
        firstDate: new Date(2000, 0, 1)
        lastDate: new Date(2100, 0, 1)
        onAccepted: {
            if (!metaDialog.opened)
                return
            if (target === "from")
                metaDialog.validFrom = selectedDate
            else
                metaDialog.validTo = selectedDate
        }
    }

    // A deleted attachment's file cannot be brought back, so this asks first.
    AppDialog {
        id: confirmDelete
        objectName: "attachmentDeleteDialog"
        property string attachmentId: ""

        function ask(id, fileName) {
            attachmentId = id
            title = "حذف المرفق"
            text = fileName
            open()
        }

        acceptText: "حذف"
        destructive: true
        onAccepted: attachmentActions.remove(attachmentId)
    }
}
