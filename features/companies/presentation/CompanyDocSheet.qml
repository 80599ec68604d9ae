pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Layouts
import Qt.labs.qmlmodels
import Bervasto.Ui
import Bervasto.Navigation
import Bervasto.Companies

// Adds a paper of one kind to a company client, or shows and edits one: the kind's fields, its
// reminder lead where the kind expires, and its attachments once the paper exists. Nothing is
// stored before "حفظ" or "حذف"; a failed store leaves the sheet open as it was, with a note. With
// edits, leaving it any other way asks the discard question first.
BottomSheet {
    id: sheet

    readonly property alias editor: docEditor
    readonly property alias attachments: attachmentsBlock
    readonly property alias notes: sheetNotes
    readonly property bool discardOpen: discard.asking
    // From openFor() until the sheet closes.
    property bool _opened: false
    property bool _removing: false

    initialFraction: 0.85
    maxFraction: 1.0
    liftForKeyboard: true
    holdsEdits: _opened && docEditor.hasEdits

    function openFor(clientId, kind, paperId) {
        docEditor.open(clientId, kind, paperId)
        _opened = true
        open()
    }

    onClosed: {
        _opened = false
        attachmentsBlock.cancel()
    }

    CompanyDocEditor {
        id: docEditor
        onDone: {
            sheet._opened = false
            sheet.close()
        }
        onFailed: Feedback.showNote(sheetNotes, sheet._removing ? Feedback.removeFailedText : Feedback.saveFailedText)
    }

    SheetDiscard {
        id: discard
        guarded: sheet
    }

    DatePickerDialog {
        id: datePicker
        property int field: -1
        firstDate: new Date(2000, 0, 1)
        lastDate: new Date(2100, 0, 1)
        onAccepted: if (sheet.opened) docEditor.setDate(field, selectedDate)
    }

    Flickable {
        anchors.fill: parent
        LayoutMirroring.enabled: true
        LayoutMirroring.childrenInherit: true
        contentHeight: column.implicitHeight + 32
        clip: true

        ColumnLayout {
            id: column
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.margins: 16
            spacing: 12

            AppText {
                objectName: "docSheetTitle"
                Accessible.role: Accessible.Heading
                Accessible.name: text
                text: docEditor.title
                font: Theme.titleLarge
            }

            Repeater {
                model: docEditor.fields
                delegate: DelegateChooser {
                    role: "isDate"
                    DelegateChoice {
                        roleValue: true
                        OutlinedButton {
                            required property var modelData
                            objectName: "docField_" + modelData.field
                            Layout.fillWidth: true
                            iconName: "calendar_today"
                            text: docEditor.dateTexts[modelData.field]
                            onClicked: {
                                const field = modelData.field
                                datePicker.field = field
                                datePicker.openAt(docEditor.hasDate(field) ? docEditor.dateOf(field) : new Date())
                            }
                        }
                    }
                    DelegateChoice {
                        FilledTextField {
                            id: textField
                            required property var modelData
                            objectName: "docField_" + modelData.field
                            Layout.fillWidth: true
                            label: modelData.label
                            // A field outlives an open of another paper of the kind: each open
                            // shows that paper's text.
                            function refill() { text = docEditor.textOf(modelData.field) }
                            Component.onCompleted: refill()
                            onTextChanged: docEditor.setText(modelData.field, text)
                            Connections {
                                target: docEditor
                                function onFormChanged() { textField.refill() }
                            }
                        }
                    }
                }
            }

            DropDownField {
                objectName: "docReminderField"
                Layout.fillWidth: true
                visible: docEditor.hasReminder
                label: "التذكير"
                leadingIconName: "notifications"
                model: docEditor.reminderOptions
                currentIndex: docEditor.reminderIndex
                onActivated: index => {
                    if (index !== docEditor.reminderIndex)
                        docEditor.reminderIndex = index
                }
            }

            ColumnLayout {
                Layout.fillWidth: true
                visible: !docEditor.isNew
                spacing: 8
                Rectangle {
                    Layout.fillWidth: true
                    height: 1
                    color: Theme.outlineVariant
                }
                AppText {
                    text: "المرفقات"
                    font: Theme.titleSmall
                }
                CompanyAttachmentsBlock {
                    id: attachmentsBlock
                    Layout.fillWidth: true
                    paperId: docEditor.paperId
                    notes: sheetNotes
                }
            }

            RowLayout {
                Layout.fillWidth: true
                TextButton {
                    objectName: "docDelete"
                    visible: !docEditor.isNew
                    enabled: !docEditor.saving
                    iconName: "delete"
                    text: "حذف"
                    destructive: true
                    onClicked: {
                        sheet._removing = true
                        docEditor.remove()
                    }
                }
                Item { Layout.fillWidth: true }
                FilledButton {
                    objectName: "docSave"
                    enabled: !docEditor.saving
                    text: "حفظ"
                    onClicked: {
                        sheet._removing = false
                        docEditor.save()
                    }
                }
            }
        }
    }

    NoteHost {
        id: sheetNotes
        anchors.fill: parent
        z: 10
    }
}
