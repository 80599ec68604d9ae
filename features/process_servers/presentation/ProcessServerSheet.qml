import QtQuick
import QtQuick.Layouts
import Bervasto.Ui
import Bervasto.Navigation
import Bervasto.ProcessServers

// A process server as a sheet: name, court, area, document type, delivery day and notes. Opened
// through ProcessServerSheets.showProcessServerSheet.
EditorSheet {
    id: sheet

    property alias recordId: serverEditor.recordId
    property alias deliveryPicker: deliveryPicker

    heading: serverEditor.heading
    deletedText: "تم حذف المحضر"
    firstField: nameField
    editor: ProcessServerEditor {
        id: serverEditor
    }

    FilledTextField {
        id: nameField
        objectName: "nameField"
        Layout.fillWidth: true
        label: "الاسم"
        text: serverEditor.form.name
        onTextChanged: serverEditor.form.name = text
    }
    ValueField {
        objectName: "courtField"
        Layout.fillWidth: true
        label: "المحكمة"
        model: serverEditor.courtOptions
        value: serverEditor.form.court
        onPicked: value => serverEditor.form.court = value
    }
    FilledTextField {
        objectName: "areaField"
        Layout.fillWidth: true
        label: "الدائرة / المنطقة"
        text: serverEditor.form.area
        onTextChanged: serverEditor.form.area = text
    }
    FilledTextField {
        objectName: "documentTypeField"
        Layout.fillWidth: true
        label: "نوع المستند"
        text: serverEditor.form.documentType
        onTextChanged: serverEditor.form.documentType = text
    }
    OutlinedButton {
        objectName: "deliveryButton"
        Layout.fillWidth: true
        iconName: "calendar_today"
        text: serverEditor.deliveryText
        onClicked: {
            deliveryPicker.openAt(serverEditor.pickerDay)
        }
    }
    FilledTextArea {
        objectName: "notesField"
        Layout.fillWidth: true
        label: "ملاحظات"
        minimumLines: 2
        text: serverEditor.form.notes
        onTextChanged: serverEditor.form.notes = text
    }

    DatePickerDialog {
        id: deliveryPicker
        onAccepted: serverEditor.setDeliveryDate(selectedDate)
    }
}
