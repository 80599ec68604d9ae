import QtQuick
import QtQuick.Layouts
import Bervasto.Ui
import Bervasto.Navigation
import Bervasto.Sessions

// The session sheet: a new hearing of `caseId` (now, no decision, a reminder a day before), or the
// stored session `sessionId`. Opened through SessionSheets.showSessionSheet().
EditorSheet {
    id: sheet
    objectName: "sessionSheet"

    property string caseId
    property string sessionId

    newTitle: "جلسة جديدة"
    editTitle: "تعديل الجلسة"
    // Saved and deleted without a note; shown once the record has loaded.
    quiet: true
    opensLoaded: true
    editor: SessionEditor {
        id: sessionEditor
        caseId: sheet.caseId
        recordId: sheet.sessionId
    }

    readonly property date _day: Formats.dayStart(sessionEditor.year, sessionEditor.month - 1, sessionEditor.day)
    readonly property date _next: Formats.dayStart(sessionEditor.nextYear, sessionEditor.nextMonth - 1, sessionEditor.nextDay)

    RowLayout {
        Layout.fillWidth: true
        spacing: 8
        OutlinedButton {
            objectName: "sessionDateButton"
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            iconName: "calendar_today"
            text: Formats.mediumDate(sheet._day)
            onClicked: datePicker.openAt(sheet._day)
        }
        OutlinedButton {
            objectName: "sessionTimeButton"
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            iconName: "schedule"
            text: Formats.timeOfDay(new Date(2000, 0, 1, sessionEditor.form.hour, sessionEditor.form.minute))
            onClicked: timePicker.openAt(sessionEditor.form.hour, sessionEditor.form.minute)
        }
    }
    ValueField {
        id: leadField
        objectName: "sessionLeadField"
        Layout.fillWidth: true
        label: "التذكير"
        leadingIconName: "notifications"
        model: sessionEditor.reminderOptions
        value: sessionEditor.reminderLead
        onPicked: value => {
            if (value === -2)
                customDialog.openEmpty()
            else
                sessionEditor.reminderLead = value
        }
    }
    ValueField {
        objectName: "sessionDecisionField"
        Layout.fillWidth: true
        label: "القرار"
        model: sessionEditor.decisionOptions
        value: sessionEditor.form.decision
        onPicked: value => sessionEditor.form.decision = value
    }
    FilledTextField {
        objectName: "sessionPurposeField"
        Layout.fillWidth: true
        label: "الغرض / سبب التأجيل"
        text: sessionEditor.form.purpose
        onTextChanged: sessionEditor.form.purpose = text
    }
    FilledTextArea {
        objectName: "sessionNotesField"
        Layout.fillWidth: true
        label: "ملاحظات"
        minimumLines: 2
        text: sessionEditor.form.notes
        onTextChanged: sessionEditor.form.notes = text
    }
    OutlinedButton {
        objectName: "sessionNextButton"
        Layout.fillWidth: true
        iconName: "event_repeat"
        text: sessionEditor.hasNextDate ? "القادمة: " + Formats.mediumDate(sheet._next) : "تحديد الجلسة القادمة"
        onClicked: nextPicker.openAt(sessionEditor.hasNextDate ? sheet._next : sheet._day)
    }

    DatePickerDialog {
        id: datePicker
        objectName: "sessionDatePicker"
        onAccepted: sessionEditor.setDay(pendingDate.getFullYear(), pendingDate.getMonth() + 1, pendingDate.getDate())
    }
    DatePickerDialog {
        id: nextPicker
        objectName: "sessionNextPicker"
        onAccepted: sessionEditor.setNextDay(pendingDate.getFullYear(), pendingDate.getMonth() + 1, pendingDate.getDate())
    }
    TimePickerDialog {
        id: timePicker
        objectName: "sessionTimePicker"
        onAccepted: sessionEditor.setTime(pendingHour, pendingMinute)
    }
    CustomReminderDialog {
        id: customDialog
        onChosen: (text, unit) => sessionEditor.applyCustomLead(text, unit)
    }
}
