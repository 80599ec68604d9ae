import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Bervasto.Ui
import Bervasto.Shell
import Bervasto.Records
import "EditorSupport.js" as Support

// The one form in which a case is made or changed. Leaving with changes asks first; a save closes
// the form and notes "تمت الإضافة" or "تم الحفظ" on the page below.
Rectangle {
    id: screen

    property string recordId
    property string presetType
    property alias notes: noteHost
    // The page's title, as the navigator and its tests read it.
    readonly property string title: bar.title
    property alias appBar: bar
    readonly property var editor: Records.caseEditor(screen)
    readonly property var clients: Records.allClients(screen)
    property bool discardOpen: false

    readonly property var clientOptions: {
        screen.clients.revision
        const out = [{ value: "", label: "بدون موكل" }]
        for (let i = 0; i < screen.clients.count; ++i) {
            const row = screen.clients.get(i)
            out.push({ value: row.clientId, label: row.name })
        }
        return out
    }

    function indexOfValue(options, value) {
        for (let i = 0; i < options.length; ++i)
            if (options[i].value === value)
                return i
        return -1
    }

    // Back: leaves at once without changes, else asks.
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

    Component.onCompleted: editor.open(recordId)

    Connections {
        target: screen.editor
        function onSaved(wasNew) {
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
            if (screen.editor.loaded && screen.editor.isNew && !fileNumber.activeFocus && !screen.editor.dirty)
                fileNumber.forceInputFocus()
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
        title: screen.editor.isNew ? "دعوى جديدة" : "تعديل الدعوى"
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
        id: flick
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
                id: fileNumber
                objectName: "fileNumberField"
                Layout.fillWidth: true
                label: "رقم الملف"
                text: screen.editor.fileNumber
                onTextChanged: screen.editor.fileNumber = text
                onAccepted: caseNumber.forceInputFocus()
            }
            FilledTextField {
                id: caseNumber
                objectName: "caseNumberField"
                Layout.fillWidth: true
                label: "رقم الدعوى"
                text: screen.editor.caseNumber
                onTextChanged: screen.editor.caseNumber = text
                onAccepted: year.forceInputFocus()
            }
            FilledTextField {
                id: year
                objectName: "yearField"
                Layout.fillWidth: true
                label: "السنة"
                placeholderText: "مثال: ٥٩ ق"
                text: screen.editor.year
                onTextChanged: screen.editor.year = text
                onAccepted: circuit.forceInputFocus()
            }
            DropDownField {
                objectName: "caseTypeField"
                Layout.fillWidth: true
                label: "نوع الدعوى"
                model: screen.editor.caseTypeOptions
                textRole: "label"
                currentIndex: screen.indexOfValue(model, screen.editor.caseType)
                onActivated: index => screen.editor.caseType = model[index].value
            }
            DropDownField {
                objectName: "courtField"
                Layout.fillWidth: true
                label: "المحكمة"
                model: screen.editor.courtOptions
                textRole: "label"
                currentIndex: screen.indexOfValue(model, screen.editor.court)
                onActivated: index => screen.editor.court = model[index].value
            }
            FilledTextField {
                id: circuit
                objectName: "circuitField"
                Layout.fillWidth: true
                label: "الدائرة"
                text: screen.editor.circuit
                onTextChanged: screen.editor.circuit = text
                onAccepted: subject.input.forceActiveFocus()
            }
            FilledTextArea {
                id: subject
                objectName: "subjectField"
                Layout.fillWidth: true
                label: "موضوع الدعوى"
                minimumLines: 2
                text: screen.editor.subject
                onTextChanged: screen.editor.subject = text
            }
            DropDownField {
                objectName: "clientField"
                Layout.fillWidth: true
                label: "الموكل"
                model: screen.clientOptions
                textRole: "label"
                currentIndex: screen.indexOfValue(model, screen.editor.clientId)
                onActivated: index => screen.editor.clientId = model[index].value
            }
            DropDownField {
                objectName: "clientRoleField"
                Layout.fillWidth: true
                label: "صفة الموكل"
                model: screen.editor.clientRoleOptions
                textRole: "label"
                currentIndex: screen.indexOfValue(model, screen.editor.clientRole)
                onActivated: index => screen.editor.clientRole = model[index].value
            }
            FilledTextField {
                id: opponent
                objectName: "opponentField"
                Layout.fillWidth: true
                label: "الخصم"
                text: screen.editor.opponentName
                onTextChanged: screen.editor.opponentName = text
            }
            DropDownField {
                objectName: "statusField"
                Layout.fillWidth: true
                label: "الحالة"
                model: screen.editor.statusOptions
                textRole: "label"
                currentIndex: screen.indexOfValue(model, screen.editor.status)
                onActivated: index => screen.editor.status = model[index].value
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
