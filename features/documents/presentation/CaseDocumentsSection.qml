pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Layouts
import Bervasto.Ui
import Bervasto.Navigation
import Bervasto.Documents

// The documents of a case in a card: attach a file, scan a photo, open one, delete one. Notes go
// to `messenger` (the hosting screen's note host), else to the section's own.
AppCard {
    id: section

    property string caseId
    property NoteHost messenger: null
    readonly property NoteHost notes: messenger ? messenger : ownNotes
    readonly property alias documents: documentsList
    readonly property alias actions: actions
    readonly property alias deleteQuestion: deleteDialog
    readonly property alias sourceSheet: sourceSheet
    property ScanDocumentScreen scanScreen: null

    objectName: "caseDocumentsSection"

    function scan() {
        sourceSheet.open()
    }

    // A file name as one left-to-right run isolated from the row (LRI ... PDI), with a
    // left-to-right mark after each stretch of Arabic words (spaces and punctuation between them
    // stay inside) so the digits and Latin letters after it keep their place:
    // "مسح-1797483153297.png" reads in its own order. As the case file's PDF writes it.
    function leftToRightRun(name) {
        const rightToLeft = /[\u0590-\u08ff\ufb1d-\ufdff\ufe70-\ufefc]/
        const neutral = /[\s!-\/:-@\[-`{-~]/
        let run = "\u2066"
        for (let i = 0; i < name.length; ++i) {
            run += name[i]
            if (!rightToLeft.test(name[i]))
                continue
            let next = i + 1
            while (next < name.length && neutral.test(name[next]))
                ++next
            if (next === name.length || !rightToLeft.test(name[next]))
                run += "\u200e"
        }
        return run + "\u2069"
    }

    // A deletion empties the stored bytes for good, so it asks first.
    function askDelete(documentId, fileName) {
        deleteDialog.documentId = documentId
        deleteDialog.text = fileName
        deleteDialog.open()
    }

    function _openScanScreen(bytes) {
        if (scanScreen)
            return
        scanScreen = scanComponent.createObject(section, { caseId: section.caseId, imageBytes: bytes })
        if (!scanScreen) {
            Feedback.showNote(section.notes, "تعذّر فتح الصورة: " + scanComponent.errorString())
            return
        }
        scanScreen.open()
    }

    CaseDocumentsList {
        id: documentsList
        caseId: section.caseId
    }

    CaseDocumentActions {
        id: actions
        caseId: section.caseId
        onTooLarge: Feedback.showNote(section.notes, "الملف أكبر من الحد المسموح (٥ ميجابايت)")
        onImagePicked: bytes => section._openScanScreen(bytes)
        onPickFailed: error => Feedback.showNote(section.notes, "تعذّر فتح الصورة: " + error)
        onAttachFailed: Feedback.showNote(section.notes, "تعذّر إرفاق المستند")
        onOpenFailed: Feedback.showNote(section.notes, "تعذّر فتح المستند")
        onNoOpener: Feedback.showNote(section.notes, "لا يوجد برنامج على الجهاز يفتح هذا المستند")
    }

    Component {
        id: scanComponent
        ScanDocumentScreen {
            onClosed: {
                section.scanScreen = null
                destroy()
            }
        }
    }

    AppDialog {
        id: deleteDialog
        property string documentId
        objectName: "deleteDialog"
        title: "حذف المستند؟"
        acceptText: "حذف"
        destructive: true
        onAccepted: actions.remove(documentId)
    }

    BottomSheet {
        id: sourceSheet
        objectName: "scanSourceSheet"
        initialFraction: 0.25
        ColumnLayout {
            anchors.left: parent.left
            anchors.right: parent.right
            ListItem {
                objectName: "galleryItem"
                Layout.fillWidth: true
                leadingIconName: "photo_library"
                headline: "اختيار من المعرض"
                onClicked: {
                    sourceSheet.close()
                    actions.pickImage()
                }
            }
        }
    }

    ColumnLayout {
        anchors.left: parent.left
        anchors.right: parent.right
        spacing: 8

        RowLayout {
            Layout.fillWidth: true
            AppText {
                Layout.fillWidth: true
                font: Theme.titleMedium
                text: "المستندات"
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }
            IconButton {
                objectName: "scanButton"
                iconName: "document_scanner"
                toolTip: "مسح صورة"
                onClicked: section.scan()
            }
            TextButton {
                objectName: "attachButton"
                iconName: "attach_file"
                text: "إضافة"
                onClicked: actions.attach()
            }
        }

        RowsStatus {
            rows: documentsList
            namePrefix: "documents"
            emptyText: "لا توجد مستندات بعد"
            waiting: documentsList.loading && !documentsList.hasValue && !documentsList.hasError
        }
        // Rows are made only for the part of the list in the page's view.
        PageList {
            Layout.fillWidth: true
            spacing: 8
            accessibleName: "المستندات"
            model: documentsList.hasError ? null : documentsList
            delegate: ListItem {
                id: row
                required property string documentId
                required property string fileName
                required property string sizeText
                required property string iconName
                objectName: "documentRow"
                width: ListView.view.width
                // A row kept for reuse is out of sight and out of a screen reader's reach.
                ListView.onPooled: visible = false
                ListView.onReused: visible = true
                leadingIconName: iconName
                leadingIconColor: Theme.primary
                // One run left to right, whatever the name's first letter: "مسح-1797483153297.png".
                headline: section.leftToRightRun(fileName)
                supportingText: sizeText
                supportingTextColor: Theme.onSurfaceVariant
                supportingTextFont: Theme.bodySmall
                onClicked: actions.open(documentId, fileName)
                trailing: IconButton {
                    objectName: "deleteButton"
                    iconName: "delete"
                    toolTip: "حذف"
                    onClicked: section.askDelete(row.documentId, row.fileName)
                }
            }
        }
    }

    NoteHost {
        id: ownNotes
        parent: section.Window.window?.contentItem ?? section
        anchors.fill: parent
        z: 100
    }
}
