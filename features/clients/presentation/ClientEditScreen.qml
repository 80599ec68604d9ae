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
        text: clientEditor.form.name
        onTextChanged: clientEditor.form.name = text
        onAccepted: clientEditor.form.isCompany ? contactPerson.forceInputFocus() : phone.forceInputFocus()
    }
    SegmentedButton {
        objectName: "typeField"
        Layout.fillWidth: true
        model: [{ label: "فرد" }, { label: "شركة" }]
        currentIndex: clientEditor.form.isCompany ? 1 : 0
        onActivated: index => clientEditor.form.isCompany = index === 1
    }
    ValueField {
        objectName: "companyFormField"
        visible: clientEditor.form.isCompany
        Layout.fillWidth: true
        label: "نوع الشركة"
        model: clientEditor.companyFormOptions
        value: clientEditor.form.companyForm
        onPicked: value => clientEditor.form.companyForm = value
    }
    FilledTextField {
        id: contactPerson
        objectName: "contactPersonField"
        visible: clientEditor.form.isCompany
        Layout.fillWidth: true
        label: "مسؤول التواصل"
        text: clientEditor.form.contactPerson
        onTextChanged: clientEditor.form.contactPerson = text
        onAccepted: contactPhone.forceInputFocus()
    }
    FilledTextField {
        id: contactPhone
        objectName: "contactPhoneField"
        visible: clientEditor.form.isCompany
        Layout.fillWidth: true
        label: "رقم التواصل"
        inputMethodHints: Qt.ImhDialableCharactersOnly
        text: clientEditor.form.contactPhone
        onTextChanged: clientEditor.form.contactPhone = text
        onAccepted: phone.forceInputFocus()
    }
    FilledTextField {
        id: phone
        objectName: "phoneField"
        Layout.fillWidth: true
        label: "الهاتف"
        inputMethodHints: Qt.ImhDialableCharactersOnly
        text: clientEditor.form.phone
        onTextChanged: clientEditor.form.phone = text
        onAccepted: nationalId.forceInputFocus()
    }
    FilledTextField {
        id: nationalId
        objectName: "nationalIdField"
        Layout.fillWidth: true
        label: "الرقم القومي"
        inputMethodHints: Qt.ImhDigitsOnly
        text: clientEditor.form.nationalId
        onTextChanged: clientEditor.form.nationalId = text
        onAccepted: email.forceInputFocus()
    }
    FilledTextField {
        id: email
        objectName: "emailField"
        Layout.fillWidth: true
        label: "البريد الإلكتروني"
        inputMethodHints: Qt.ImhEmailCharactersOnly
        text: clientEditor.form.email
        onTextChanged: clientEditor.form.email = text
        onAccepted: address.forceInputFocus()
    }
    FilledTextField {
        id: address
        objectName: "addressField"
        Layout.fillWidth: true
        label: "العنوان"
        text: clientEditor.form.address
        onTextChanged: clientEditor.form.address = text
        onAccepted: notesField.input.forceActiveFocus()
    }
    FilledTextArea {
        id: notesField
        objectName: "notesField"
        Layout.fillWidth: true
        label: "ملاحظات"
        minimumLines: 3
        text: clientEditor.form.notes
        onTextChanged: clientEditor.form.notes = text
    }
}
