import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Bervasto.Ui
import Bervasto.Shell
import Bervasto.Records
import "EditorSupport.js" as Support

// One form for individuals and companies; the company fields show only for a company and keep
// what they hold while hidden. Leaving with changes asks first.
Rectangle {
    id: screen

    property string recordId
    // "company" for "/clients/new?type=company".
    property string presetType
    property alias notes: noteHost
    // The page's title, as the navigator and its tests read it.
    readonly property string title: bar.title
    property alias appBar: bar
    readonly property var editor: Records.clientEditor(screen)
    property bool discardOpen: false

    function goBack() {
        if (!editor.loaded || !editor.dirty) {
            close()
            return
        }
        if (discardOpen)
            return
        discardOpen = true
        discard.open()
    }

    function close() {
        if (Router.canPop())
            Router.pop()
        else
            Router.back("/")
    }

    // The system's back goes through the same question.
    Shortcut {
        sequences: [StandardKey.Back]
        enabled: screen.StackView.view === null || screen.StackView.status === StackView.Active
        onActivated: screen.goBack()
    }

    color: Theme.surface
    LayoutMirroring.enabled: true
    LayoutMirroring.childrenInherit: true

    Component.onCompleted: editor.open(recordId, presetType)

    Connections {
        target: screen.editor
        function onSaved(wasNew, clientId) {
            Haptics.saved()
            const host = Support.noteHostBelow(screen.StackView.view, screen.StackView.index)
            screen.close()
            Feedback.showSavedSnack(host || noteHost, wasNew)
        }
        // A failed store leaves the form as it was, edits kept, for another try.
        function onSaveFailed(error) {
            console.warn(error)
        }
        function onStateChanged() {
            if (screen.editor.loaded && screen.editor.isNew && !nameField.activeFocus && !screen.editor.dirty)
                nameField.forceInputFocus()
        }
    }

    BusyIndicator {
        anchors.centerIn: parent
        running: visible
        visible: !screen.editor.loaded
    }

    ColumnLayout {
        anchors.centerIn: parent
        visible: !screen.editor.loaded && screen.editor.loadError.length > 0
        spacing: 12
        AppText {
            Layout.topMargin: 64
            text: screen.editor.loadError
        }
        TextButton {
            text: "رجوع"
            onClicked: screen.close()
        }
    }

    AppBar {
        id: bar
        objectName: "appBar"
        visible: screen.editor.loaded
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        title: screen.editor.isNew ? "موكل جديد" : "تعديل الموكل"
        showBack: true
        onBackClicked: screen.goBack()

        IconButton {
            objectName: "saveButton"
            iconName: "check"
            toolTip: "حفظ"
            enabled: !screen.editor.saving
            onClicked: screen.editor.save()
        }
    }

    Flickable {
        visible: screen.editor.loaded
        anchors.top: bar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        contentHeight: form.implicitHeight + 32
        clip: true

        ColumnLayout {
            id: form
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.margins: 16
            spacing: 12

            FilledTextField {
                id: nameField
                objectName: "nameField"
                Layout.fillWidth: true
                label: "الاسم"
                errorText: screen.editor.nameError
                text: screen.editor.name
                onTextChanged: screen.editor.name = text
                onAccepted: screen.editor.isCompany ? contactPerson.forceInputFocus() : phone.forceInputFocus()
            }
            SegmentedButton {
                objectName: "typeField"
                Layout.fillWidth: true
                model: [{ label: "فرد" }, { label: "شركة" }]
                currentIndex: screen.editor.isCompany ? 1 : 0
                onActivated: index => screen.editor.isCompany = index === 1
            }
            DropDownField {
                objectName: "companyFormField"
                visible: screen.editor.isCompany
                Layout.fillWidth: true
                label: "نوع الشركة"
                model: screen.editor.companyFormOptions
                textRole: "label"
                currentIndex: screen.editor.companyForm
                onActivated: index => screen.editor.companyForm = model[index].value
            }
            FilledTextField {
                id: contactPerson
                objectName: "contactPersonField"
                visible: screen.editor.isCompany
                Layout.fillWidth: true
                label: "مسؤول التواصل"
                text: screen.editor.contactPerson
                onTextChanged: screen.editor.contactPerson = text
                onAccepted: contactPhone.forceInputFocus()
            }
            FilledTextField {
                id: contactPhone
                objectName: "contactPhoneField"
                visible: screen.editor.isCompany
                Layout.fillWidth: true
                label: "رقم التواصل"
                inputMethodHints: Qt.ImhDialableCharactersOnly
                text: screen.editor.contactPhone
                onTextChanged: screen.editor.contactPhone = text
                onAccepted: phone.forceInputFocus()
            }
            FilledTextField {
                id: phone
                objectName: "phoneField"
                Layout.fillWidth: true
                label: "الهاتف"
                inputMethodHints: Qt.ImhDialableCharactersOnly
                text: screen.editor.phone
                onTextChanged: screen.editor.phone = text
                onAccepted: nationalId.forceInputFocus()
            }
            FilledTextField {
                id: nationalId
                objectName: "nationalIdField"
                Layout.fillWidth: true
                label: "الرقم القومي"
                inputMethodHints: Qt.ImhDigitsOnly
                text: screen.editor.nationalId
                onTextChanged: screen.editor.nationalId = text
                onAccepted: email.forceInputFocus()
            }
            FilledTextField {
                id: email
                objectName: "emailField"
                Layout.fillWidth: true
                label: "البريد الإلكتروني"
                inputMethodHints: Qt.ImhEmailCharactersOnly
                text: screen.editor.email
                onTextChanged: screen.editor.email = text
                onAccepted: address.forceInputFocus()
            }
            FilledTextField {
                id: address
                objectName: "addressField"
                Layout.fillWidth: true
                label: "العنوان"
                text: screen.editor.address
                onTextChanged: screen.editor.address = text
                onAccepted: notesField.input.forceActiveFocus()
            }
            FilledTextArea {
                id: notesField
                objectName: "notesField"
                Layout.fillWidth: true
                label: "ملاحظات"
                minimumLines: 3
                text: screen.editor.notes
                onTextChanged: screen.editor.notes = text
            }
        }
    }

    DiscardDialog {
        id: discard
        onAccepted: {
            screen.discardOpen = false
            screen.close()
        }
        onRejected: screen.discardOpen = false
        onClosed: screen.discardOpen = false
    }

    NoteHost {
        id: noteHost
        anchors.fill: parent
        z: 10
    }
}
