import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Bervasto.Ui
import Bervasto.Navigation
import Bervasto.Tasks

// The task editor as a sheet: title, priority, notes, due day and reminder, and the star, stored
// only by "حفظ". Opened through TaskSheets.showTaskSheet.
EditorSheet {
    id: sheet

    property alias recordId: taskEditor.recordId
    property alias initialDue: taskEditor.initialDue
    property alias duePicker: duePicker

    heading: taskEditor.heading
    deletedText: "تم حذف المهمة"
    firstField: titleField
    editor: TaskEditor {
        id: taskEditor
    }

    headingActions: T.AbstractButton {
        id: star
        objectName: "starButton"
        implicitWidth: 40
        implicitHeight: 40
        hoverEnabled: true
        Accessible.name: "مميزة"
        Accessible.checkable: true
        Accessible.checked: taskEditor.form.starred
        onClicked: {
            Haptics.selection()
            taskEditor.toggleStar()
        }
        PlainToolTip {
            text: "مميزة"
            shown: star.hovered
        }
        background: StateLayer {
            radius: 20
            hovered: star.hovered
            pressed: star.pressed
        }
        contentItem: Item {
            Icon {
                objectName: "starOutline"
                anchors.centerIn: parent
                name: "star"
                scale: taskEditor.form.starred ? 0 : 1
                Behavior on scale { NumberAnimation { duration: 150 } }
            }
            Text {
                objectName: "starFilled"
                anchors.centerIn: parent
                text: "★"
                font.pixelSize: 26
                color: Theme.tertiary
                scale: taskEditor.form.starred ? 1 : 0
                Behavior on scale { NumberAnimation { duration: 150 } }
            }
        }
    }

    FilledTextField {
        id: titleField
        objectName: "titleField"
        Layout.fillWidth: true
        label: "العنوان"
        text: taskEditor.form.title
        onTextChanged: taskEditor.form.title = text
    }
    ValueField {
        objectName: "priorityField"
        Layout.fillWidth: true
        label: "الأولوية"
        model: taskEditor.priorityOptions
        value: taskEditor.form.priority
        onPicked: value => taskEditor.form.priority = value
    }
    FilledTextArea {
        objectName: "notesField"
        Layout.fillWidth: true
        label: "ملاحظات"
        minimumLines: 2
        text: taskEditor.form.notes
        onTextChanged: taskEditor.form.notes = text
    }
    OutlinedButton {
        objectName: "dueButton"
        Layout.fillWidth: true
        iconName: "event"
        text: taskEditor.dueText
        onClicked: {
            duePicker.openAt(taskEditor.pickerDay)
        }
    }
    ValueField {
        objectName: "reminderField"
        Layout.fillWidth: true
        label: "التذكير"
        leadingIconName: "notifications"
        model: taskEditor.reminderOptions
        value: taskEditor.form.reminderLead
        onPicked: value => taskEditor.form.reminderLead = value
    }

    DatePickerDialog {
        id: duePicker
        onAccepted: taskEditor.setDue(selectedDate)
    }
}
