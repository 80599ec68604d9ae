import QtQuick
import QtQuick.Layouts
import Bervasto.Ui
import Bervasto.Navigation
import Bervasto.Cases

// The one form in which a case is made or changed. Leaving with changes asks first; a save closes
// the form and notes "تمت الإضافة" or "تم الحفظ" on the page below.
EditorPage {
    id: screen

    property alias recordId: caseEditor.recordId
    property alias presetType: caseEditor.presetType

    newTitle: "دعوى جديدة"
    editTitle: "تعديل الدعوى"
    firstField: fileNumber
    editor: CaseEditor {
        id: caseEditor
    }

    ClientChoices {
        id: clients
    }

    readonly property alias clientOptions: clients.options

    FilledTextField {
        id: fileNumber
        objectName: "fileNumberField"
        Layout.fillWidth: true
        label: "رقم الملف"
        text: caseEditor.form.fileNumber
        onTextChanged: caseEditor.form.fileNumber = text
        onAccepted: caseNumber.forceInputFocus()
    }
    FilledTextField {
        id: caseNumber
        objectName: "caseNumberField"
        Layout.fillWidth: true
        label: "رقم الدعوى"
        text: caseEditor.form.caseNumber
        onTextChanged: caseEditor.form.caseNumber = text
        onAccepted: year.forceInputFocus()
    }
    FilledTextField {
        id: year
        objectName: "yearField"
        Layout.fillWidth: true
        label: "السنة"
        placeholderText: "مثال: ٥٩ ق"
        text: caseEditor.form.year
        onTextChanged: caseEditor.form.year = text
        onAccepted: circuit.forceInputFocus()
    }
    ValueField {
        objectName: "caseTypeField"
        Layout.fillWidth: true
        label: "نوع الدعوى"
        model: caseEditor.caseTypeOptions
        value: caseEditor.form.caseType
        onPicked: value => caseEditor.form.caseType = value
    }
    ValueField {
        objectName: "courtField"
        Layout.fillWidth: true
        label: "المحكمة"
        model: caseEditor.courtOptions
        value: caseEditor.form.court
        onPicked: value => caseEditor.form.court = value
    }
    FilledTextField {
        id: circuit
        objectName: "circuitField"
        Layout.fillWidth: true
        label: "الدائرة"
        text: caseEditor.form.circuit
        onTextChanged: caseEditor.form.circuit = text
        onAccepted: subject.input.forceActiveFocus()
    }
    FilledTextArea {
        id: subject
        objectName: "subjectField"
        Layout.fillWidth: true
        label: "موضوع الدعوى"
        minimumLines: 2
        text: caseEditor.form.subject
        onTextChanged: caseEditor.form.subject = text
    }
    ValueField {
        objectName: "clientField"
        Layout.fillWidth: true
        label: "الموكل"
        model: screen.clientOptions
        value: caseEditor.form.clientId
        onPicked: value => caseEditor.form.clientId = value
    }
    ValueField {
        objectName: "clientRoleField"
        Layout.fillWidth: true
        label: "صفة الموكل"
        model: caseEditor.clientRoleOptions
        value: caseEditor.form.clientRole
        onPicked: value => caseEditor.form.clientRole = value
    }
    FilledTextField {
        objectName: "opponentField"
        Layout.fillWidth: true
        label: "الخصم"
        text: caseEditor.form.opponentName
        onTextChanged: caseEditor.form.opponentName = text
    }
    ValueField {
        objectName: "statusField"
        Layout.fillWidth: true
        label: "الحالة"
        model: caseEditor.statusOptions
        value: caseEditor.form.status
        onPicked: value => caseEditor.form.status = value
    }
}
