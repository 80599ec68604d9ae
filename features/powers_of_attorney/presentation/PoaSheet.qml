import QtQuick
import QtQuick.Layouts
import Bervasto.Ui
import Bervasto.PowersOfAttorney

// Enters, edits or deletes one power of attorney. Nothing is stored before "حفظ" or "حذف"; a
// failed store leaves the sheet open as it was.
BottomSheet {
    id: sheet

    readonly property alias editor: poaEditor

    initialFraction: 0.85
    maxFraction: 1.0
    liftForKeyboard: true

    function openFor(clientId, poaId) {
        poaEditor.open(clientId, poaId)
        numberField.text = poaEditor.number
        officeField.text = poaEditor.notaryOffice
        notesField.text = poaEditor.notes
        open()
    }

    PoaEditor {
        id: poaEditor
        onDone: sheet.close()
        onFailed: error => console.warn(error)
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
                onTextChanged: poaEditor.number = text
            }
            DropDownField {
                objectName: "poaTypeField"
                Layout.fillWidth: true
                label: "النوع"
                model: poaEditor.typeOptions
                textRole: "label"
                currentIndex: poaEditor.type
                onActivated: index => poaEditor.type = poaEditor.typeOptions[index].value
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
                onTextChanged: poaEditor.notaryOffice = text
            }
            FilledTextArea {
                id: notesField
                objectName: "poaNotesField"
                Layout.fillWidth: true
                label: "ملاحظات"
                minimumLines: 2
                onTextChanged: poaEditor.notes = text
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
                    onClicked: poaEditor.remove()
                }
                Item { Layout.fillWidth: true }
                FilledButton {
                    objectName: "poaSave"
                    enabled: !poaEditor.saving
                    text: "حفظ"
                    onClicked: poaEditor.save()
                }
            }
        }
    }
}
