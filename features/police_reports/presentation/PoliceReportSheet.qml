import QtQuick
import QtQuick.Layouts
import Bervasto.Ui
import Bervasto.Navigation
import Bervasto.PoliceReports

// A police report as a sheet: name, number and year, kind, role and state, the two dates and
// notes. Opened through PoliceReportSheets.showPoliceReportSheet.
EditorSheet {
    id: sheet

    property alias recordId: reportEditor.recordId
    property alias reportPicker: reportPicker
    property alias filingPicker: filingPicker

    maxFraction: 1.0
    heading: reportEditor.heading
    deletedText: "تم حذف المحضر"
    firstField: nameField
    editor: PoliceReportEditor {
        id: reportEditor
    }

    FilledTextField {
        id: nameField
        objectName: "nameField"
        Layout.fillWidth: true
        label: "الاسم"
        text: reportEditor.form.name
        onTextChanged: reportEditor.form.name = text
    }
    RowLayout {
        Layout.fillWidth: true
        spacing: 8
        FilledTextField {
            objectName: "reportNumberField"
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            label: "رقم المحضر"
            text: reportEditor.form.reportNumber
            onTextChanged: reportEditor.form.reportNumber = text
        }
        FilledTextField {
            objectName: "yearField"
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            label: "السنة"
            text: reportEditor.form.year
            onTextChanged: reportEditor.form.year = text
        }
    }
    ValueField {
        objectName: "typeField"
        Layout.fillWidth: true
        label: "نوع المحضر"
        model: reportEditor.typeOptions
        value: reportEditor.form.type
        onPicked: value => reportEditor.form.type = value
    }
    ValueField {
        objectName: "roleField"
        Layout.fillWidth: true
        label: "الصفة"
        model: reportEditor.roleOptions
        value: reportEditor.form.role
        onPicked: value => reportEditor.form.role = value
    }
    ValueField {
        objectName: "statusField"
        Layout.fillWidth: true
        label: "الحالة"
        model: reportEditor.statusOptions
        value: reportEditor.form.status
        onPicked: value => reportEditor.form.status = value
    }
    OutlinedButton {
        objectName: "reportDateButton"
        Layout.fillWidth: true
        iconName: "calendar_today"
        text: reportEditor.reportDateText
        onClicked: {
            reportPicker.openAt(reportEditor.reportPickerDay)
        }
    }
    OutlinedButton {
        objectName: "filingDateButton"
        Layout.fillWidth: true
        iconName: "event_available"
        text: reportEditor.filingDateText
        onClicked: {
            filingPicker.openAt(reportEditor.filingPickerDay)
        }
    }
    FilledTextArea {
        objectName: "notesField"
        Layout.fillWidth: true
        label: "ملاحظات"
        minimumLines: 2
        text: reportEditor.form.notes
        onTextChanged: reportEditor.form.notes = text
    }

    DatePickerDialog {
        id: reportPicker
        onAccepted: reportEditor.setReportDate(selectedDate)
    }
    DatePickerDialog {
        id: filingPicker
        onAccepted: reportEditor.setFilingDate(selectedDate)
    }
}
