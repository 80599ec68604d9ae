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

    readonly property var clientOptions: {
        clients.revision
        const out = [{ value: "", label: "بدون موكل" }]
        for (let i = 0; i < clients.count; ++i) {
            const row = clients.get(i)
            out.push({ value: row.clientId, label: row.name })
        }
        return out
    }

    FilledTextField {
        id: fileNumber
        objectName: "fileNumberField"
        Layout.fillWidth: true
        label: "رقم الملف"
        text: caseEditor.fileNumber
        onTextChanged: caseEditor.fileNumber = text
        onAccepted: caseNumber.forceInputFocus()
    }
    FilledTextField {
        id: caseNumber
        objectName: "caseNumberField"
        Layout.fillWidth: true
        label: "رقم الدعوى"
        text: caseEditor.caseNumber
        onTextChanged: caseEditor.caseNumber = text
        onAccepted: year.forceInputFocus()
    }
    FilledTextField {
        id: year
        objectName: "yearField"
        Layout.fillWidth: true
        label: "السنة"
        placeholderText: "مثال: ٥٩ ق"
        text: caseEditor.year
        onTextChanged: caseEditor.year = text
        onAccepted: circuit.forceInputFocus()
    }
    ValueField {
        objectName: "caseTypeField"
        Layout.fillWidth: true
        label: "نوع الدعوى"
        model: caseEditor.caseTypeOptions
        value: caseEditor.caseType
        onPicked: value => caseEditor.caseType = value
    }
    ValueField {
        objectName: "courtField"
        Layout.fillWidth: true
        label: "المحكمة"
        model: caseEditor.courtOptions
        value: caseEditor.court
        onPicked: value => caseEditor.court = value
    }
    FilledTextField {
        id: circuit
        objectName: "circuitField"
        Layout.fillWidth: true
        label: "الدائرة"
        text: caseEditor.circuit
        onTextChanged: caseEditor.circuit = text
        onAccepted: subject.input.forceActiveFocus()
    }
    FilledTextArea {
        id: subject
        objectName: "subjectField"
        Layout.fillWidth: true
        label: "موضوع الدعوى"
        minimumLines: 2
        text: caseEditor.subject
        onTextChanged: caseEditor.subject = text
    }
    ValueField {
        objectName: "clientField"
        Layout.fillWidth: true
        label: "الموكل"
        model: screen.clientOptions
        value: caseEditor.clientId
        onPicked: value => caseEditor.clientId = value
    }
    ValueField {
        objectName: "clientRoleField"
        Layout.fillWidth: true
        label: "صفة الموكل"
        model: caseEditor.clientRoleOptions
        value: caseEditor.clientRole
        onPicked: value => caseEditor.clientRole = value
    }
    FilledTextField {
        objectName: "opponentField"
        Layout.fillWidth: true
        label: "الخصم"
        text: caseEditor.opponentName
        onTextChanged: caseEditor.opponentName = text
    }
    ValueField {
        objectName: "statusField"
        Layout.fillWidth: true
        label: "الحالة"
        model: caseEditor.statusOptions
        value: caseEditor.status
        onPicked: value => caseEditor.status = value
    }
}
