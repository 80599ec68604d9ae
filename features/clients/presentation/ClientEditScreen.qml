import QtQuick
import QtQuick.Layouts
import Bervasto.Ui
import Bervasto.Navigation
import Bervasto.Clients

// One form for individuals and companies; the company fields show only for a company and keep
// what they hold while hidden. Leaving with changes asks first.
EditorPage {
    id: screen

    property alias recordId: clientEditor.recordId
    // "company" for "/clients/new?type=company".
    property alias presetType: clientEditor.presetType

    newTitle: "موكل جديد"
    editTitle: "تعديل الموكل"
    firstField: nameField
    editor: ClientEditor {
        id: clientEditor
    }

    FilledTextField {
        id: nameField
        objectName: "nameField"
        Layout.fillWidth: true
        label: "الاسم"
        errorText: clientEditor.nameError
        text: clientEditor.name
        onTextChanged: clientEditor.name = text
        onAccepted: clientEditor.isCompany ? contactPerson.forceInputFocus() : phone.forceInputFocus()
    }
    SegmentedButton {
        objectName: "typeField"
        Layout.fillWidth: true
        model: [{ label: "فرد" }, { label: "شركة" }]
        currentIndex: clientEditor.isCompany ? 1 : 0
        onActivated: index => clientEditor.isCompany = index === 1
    }
    ValueField {
        objectName: "companyFormField"
        visible: clientEditor.isCompany
        Layout.fillWidth: true
        label: "نوع الشركة"
        model: clientEditor.companyFormOptions
        value: clientEditor.companyForm
        onPicked: value => clientEditor.companyForm = value
    }
    FilledTextField {
        id: contactPerson
        objectName: "contactPersonField"
        visible: clientEditor.isCompany
        Layout.fillWidth: true
        label: "مسؤول التواصل"
        text: clientEditor.contactPerson
        onTextChanged: clientEditor.contactPerson = text
        onAccepted: contactPhone.forceInputFocus()
    }
    FilledTextField {
        id: contactPhone
        objectName: "contactPhoneField"
        visible: clientEditor.isCompany
        Layout.fillWidth: true
        label: "رقم التواصل"
        inputMethodHints: Qt.ImhDialableCharactersOnly
        text: clientEditor.contactPhone
        onTextChanged: clientEditor.contactPhone = text
        onAccepted: phone.forceInputFocus()
    }
    FilledTextField {
        id: phone
        objectName: "phoneField"
        Layout.fillWidth: true
        label: "الهاتف"
        inputMethodHints: Qt.ImhDialableCharactersOnly
        text: clientEditor.phone
        onTextChanged: clientEditor.phone = text
        onAccepted: nationalId.forceInputFocus()
    }
    FilledTextField {
        id: nationalId
        objectName: "nationalIdField"
        Layout.fillWidth: true
        label: "الرقم القومي"
        inputMethodHints: Qt.ImhDigitsOnly
        text: clientEditor.nationalId
        onTextChanged: clientEditor.nationalId = text
        onAccepted: email.forceInputFocus()
    }
    FilledTextField {
        id: email
        objectName: "emailField"
        Layout.fillWidth: true
        label: "البريد الإلكتروني"
        inputMethodHints: Qt.ImhEmailCharactersOnly
        text: clientEditor.email
        onTextChanged: clientEditor.email = text
        onAccepted: address.forceInputFocus()
    }
    FilledTextField {
        id: address
        objectName: "addressField"
        Layout.fillWidth: true
        label: "العنوان"
        text: clientEditor.address
        onTextChanged: clientEditor.address = text
        onAccepted: notesField.input.forceActiveFocus()
    }
    FilledTextArea {
        id: notesField
        objectName: "notesField"
        Layout.fillWidth: true
        label: "ملاحظات"
        minimumLines: 3
        text: clientEditor.notes
        onTextChanged: clientEditor.notes = text
    }
}
