pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Bervasto.Ui
import Bervasto.Navigation
import Bervasto.Cases
import Bervasto.Calendar
import Bervasto.Tasks
import Bervasto.Sessions

// The office's sessions and due tasks on a month calendar: days with events carry dots, the
// selected day's events are listed below with a delete each, and the add button adds a session
// (through the case picker) or a task due on the selected day.
ScreenPage {
    id: screen

    property string recordId
    property string presetType
    // Selected and kept in view; from the system time when the screen is made.
    property date selectedDay: new Date()
    readonly property alias dayEvents: dayEvents
    readonly property alias monthCalendar: monthCalendar
    readonly property alias deleteDialog: deleteDialog
    readonly property alias addSheet: addSheet

    title: "التقويم"

    function isoDay(d) {
        return monthCalendar.isoDay(d.getFullYear(), d.getMonth(), d.getDate())
    }

    function askDelete(kind, recordId) {
        deleteDialog.kind = kind
        deleteDialog.recordId = recordId
        deleteDialog.open()
    }

    function addOnSelectedDay() {
        addSheet.open()
    }

    function _add(answer) {
        addSheet.close()
        if (answer === "task") {
            TaskSheets.showTaskSheet(screen, { initialDue: selectedDay })
            return
        }
        CasePicking.pickCase(screen).then(caseId => {
            // Nothing for a dismissed picker, or once the screen is gone.
            if (caseId && screen.visible)
                SessionSheets.showSessionSheet(screen, caseId)
        })
    }

    CalendarMarkers {
        id: markers
        year: monthCalendar.shownYear
        month: monthCalendar.shownMonth
    }
    CalendarDayEvents {
        id: dayEvents
        day: screen.isoDay(screen.selectedDay)
    }

    // The month and the day's list keep one centred readable column on a wide window.
    ColumnLayout {
        objectName: "calendarColumn"
        anchors.fill: parent
        anchors.topMargin: 12
        anchors.leftMargin: Math.max(12, (parent.width - Theme.readableWidth) / 2)
        anchors.rightMargin: anchors.leftMargin
        spacing: 8

        AppCard {
            objectName: "calendarCard"
            Layout.fillWidth: true
            padding: 8
            MonthCalendar {
                id: monthCalendar
                objectName: "monthCalendar"
                anchors.left: parent.left
                anchors.right: parent.right
                selectedDate: screen.selectedDay
                dayDots: markers.monthDots
                onDayClicked: day => screen.selectedDay = day
            }
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            EmptyState {
                objectName: "calendarDayEmpty"
                anchors.fill: parent
                visible: dayEvents.count === 0
                message: "لا توجد مواعيد في هذا اليوم"
                iconName: "event_available"
            }

            ListView {
                objectName: "calendarDayList"
                anchors.fill: parent
                visible: dayEvents.count > 0
                clip: true
                spacing: 8
                model: dayEvents
                // A day of thousands of sessions makes only the tiles in view, and reuses them.
                reuseItems: true
                // No current tile: the view would keep it made wherever the list is scrolled.
                currentIndex: -1
                bottomMargin: 88
                boundsBehavior: Flickable.StopAtBounds
                ScrollBar.vertical: ScrollBar {}
                delegate: AppCard {
                    id: tile
                    required property string kind
                    required property string recordId
                    required property string caseId
                    required property string title
                    required property string subtitle
                    required property bool done
                    required property date time
                    objectName: kind === "session" ? "calendarSession" : "calendarTask"
                    width: ListView.view.width
                    // A tile kept for reuse is out of sight and out of a screen reader's reach.
                    ListView.onPooled: visible = false
                    ListView.onReused: visible = true
                    padding: 0
                    ListItem {
                        anchors.left: parent.left
                        anchors.right: parent.right
                        headline: {
                            // A change of the program's clock writes the time anew.
                            Formats.use24HourClock
                            return tile.kind === "session" ? tile.title + " — " + Formats.timeOfDay(tile.time) : tile.title
                        }
                        supportingText: tile.subtitle
                        leadingIconName: tile.kind === "session" ? "gavel" : tile.done ? "check_circle" : "radio_button_unchecked"
                        onClicked: {
                            if (tile.kind === "session")
                                Router.push(Locations.caseDetail(tile.caseId))
                            else
                                TaskSheets.showTaskSheet(screen, { taskId: tile.recordId })
                        }
                        trailing: IconButton {
                            objectName: "deleteEvent"
                            iconName: "delete"
                            toolTip: "حذف"
                            onClicked: screen.askDelete(tile.kind, tile.recordId)
                        }
                    }
                }
            }
        }
    }

    Fab {
        objectName: "calendarAdd"
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 16
        iconName: "add"
        Accessible.name: "إضافة"
        onClicked: screen.addOnSelectedDay()
    }

    AppDialog {
        id: deleteDialog
        objectName: "calendarDeleteDialog"
        property string kind
        property string recordId
        title: kind === "session" ? "حذف الجلسة" : "حذف المهمة"
        text: kind === "session" ? "سيتم حذف هذه الجلسة فقط. لا يمكن التراجع." : "سيتم حذف هذه المهمة فقط. لا يمكن التراجع."
        acceptText: "حذف"
        rejectText: "إلغاء"
        acceptFilled: true
        onAccepted: dayEvents.remove(kind, recordId)
    }

    BottomSheet {
        id: addSheet
        objectName: "calendarAddSheet"
        ColumnLayout {
            width: parent ? parent.width : 0
            spacing: 0
            ListItem {
                objectName: "addSession"
                Layout.fillWidth: true
                headline: "جلسة"
                leadingIconName: "gavel"
                onClicked: screen._add("session")
            }
            ListItem {
                objectName: "addTask"
                Layout.fillWidth: true
                headline: "مهمة"
                leadingIconName: "checklist"
                onClicked: screen._add("task")
            }
        }
    }
}
