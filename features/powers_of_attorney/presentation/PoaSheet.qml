import QtQuick
import QtQuick.Layouts
import Bervasto.Ui
import Bervasto.Navigation
import Bervasto.PowersOfAttorney

// Enters, edits or deletes one power of attorney. Nothing is stored before "حفظ" or "حذف"; a
// failed store leaves the sheet open as it was, with a note. With edits, leaving it any other way
// asks the discard question first.
BottomSheet {
    id: sheet

    readonly property alias editor: poaEditor
    readonly property alias messenger: sheetNotes
    readonly property bool discardOpen: discard.asking
    // The form as it opened; edits are any difference from it.
    property string _openedForm: ""
    readonly property string _form: JSON.stringify([poaEditor.form.number, poaEditor.form.notaryOffice,
        poaEditor.form.notes, poaEditor.form.type, poaEditor.hasDate ? poaEditor.date.getTime() : null])
    property bool _removing: false

    initialFraction: 0.85
    maxFraction: 1.0
    liftForKeyboard: true
    holdsEdits: _openedForm.length > 0 && _form !== _openedForm

    function openFor(clientId, poaId) {
        poaEditor.open(clientId, poaId)
        numberField.text = poaEditor.form.number
        officeField.text = poaEditor.form.notaryOffice
        notesField.text = poaEditor.form.notes
        _openedForm = _form
        open()
    }

    onClosed: _openedForm = ""

    PoaEditor {
        id: poaEditor
        onDone: {
            sheet._openedForm = ""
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
        firstDate: new Date(1980, 0, 1)
        lastDate: new Date(2100, 0, 1)
        onAccepted: if (sheet.opened) poaEditor.setDate(selectedDate)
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
                objectName: "poaSheetTitle"
                Accessible.role: Accessible.Heading
                Accessible.name: text
                text: poaEditor.title
                font: Theme.titleLarge
            }
            FilledTextField {
                id: numberField
                objectName: "poaNumberField"
                Layout.fillWidth: true
                label: "رقم التوكيل"
                onTextChanged: poaEditor.form.number = text
            }
            DropDownField {
                objectName: "poaTypeField"
                Layout.fillWidth: true
                label: "النوع"
                model: poaEditor.typeOptions
                textRole: "label"
                currentIndex: poaEditor.form.type
                onActivated: index => poaEditor.form.type = poaEditor.typeOptions[index].value
            }
            OutlinedButton {
                objectName: "poaDateButton"
                Layout.fillWidth: true
                iconName: "calendar_today"
                text: poaEditor.dateText
                onClicked: datePicker.openAt(poaEditor.hasDate ? poaEditor.date : new Date())
            }
            FilledTextField {
                id: officeField
                objectName: "poaOfficeField"
                Layout.fillWidth: true
                label: "جهة التوثيق"
                onTextChanged: poaEditor.form.notaryOffice = text
            }
            FilledTextArea {
                id: notesField
                objectName: "poaNotesField"
                Layout.fillWidth: true
                label: "ملاحظات"
                minimumLines: 2
                onTextChanged: poaEditor.form.notes = text
            }
            RowLayout {
                Layout.fillWidth: true
                TextButton {
                    objectName: "poaDelete"
                    visible: !poaEditor.isNew
                    enabled: !poaEditor.saving
                    iconName: "delete"
                    text: "حذف"
                    destructive: true
                    onClicked: {
                        sheet._removing = true
                        poaEditor.remove()
                    }
                }
                Item { Layout.fillWidth: true }
                FilledButton {
                    objectName: "poaSave"
                    enabled: !poaEditor.saving
                    text: "حفظ"
                    onClicked: {
                        sheet._removing = false
                        poaEditor.save()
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
