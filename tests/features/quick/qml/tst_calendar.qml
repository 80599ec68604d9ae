import QtQuick
import QtTest
import Bervasto.Ui
import Bervasto.Calendar
import "../../../support/qml/Tools.js" as Tools

// The calendar screen over a real database; each test starts on an empty one.
Item {
    id: root
    width: 412
    height: 860

    Component { id: calendarScreen; CalendarScreen { anchors.fill: parent } }

    TestCase {
        id: test
        name: "Calendar"
        when: windowShown

        function initTestCase() {
            verify(Rtl.apply(root.Window.window))
        }

        function init() {
            harness.freshDatabase()
        }

        function cleanup() {
            compare(harness.writeError, "")
        }

        function today(hours, minutes) {
            const now = new Date()
            return new Date(now.getFullYear(), now.getMonth(), now.getDate(), hours, minutes)
        }

        function dotsOn(screen, day) {
            const cell = Tools.findOne(screen, "calendarDay" + day)
            return Tools.findAll(cell, n => n.objectName === "calendarMarkers")[0].children.length - 1
        }

        function test_today_is_selected_with_its_sessions_and_dots() {
            for (let i = 0; i < 5; ++i)
                harness.writeSession("", "case-" + i, today(9 + i, 0), "")
            const screen = createTemporaryObject(calendarScreen, root)
            tryCompare(screen.dayEvents, "count", 5, 5000)
            // Five events, four dots.
            tryCompare(Tools.findOne(screen, "calendarDay" + new Date().getDate()), "dots", 4, 5000)
            Tools.shoot(test, Theme, screen, harness.screenshotDir, "calendar")
        }

        function test_delete_asks_first() {
            harness.writeSession("", "case-1", today(23, 30), "")
            const screen = createTemporaryObject(calendarScreen, root)
            tryCompare(screen.dayEvents, "count", 1, 5000)
            tryVerify(() => Tools.findAll(screen, n => n.objectName === "deleteEvent" && n.visible).length === 1, 5000)

            const dialog = screen.deleteDialog
            mouseClick(Tools.findOne(screen, "deleteEvent"))
            tryCompare(dialog, "opened", true, 5000)
            compare(dialog.title, "حذف الجلسة")
            dialog.reject()
            tryCompare(dialog, "visible", false, 5000)
            // A session written after the answer shows beside the first: the answer deleted nothing.
            harness.writeSession("", "case-2", today(23, 0), "")
            tryCompare(screen.dayEvents, "count", 2, 5000)

            for (const left of [1, 0]) {
                const button = () => Tools.findAll(screen, n => n.objectName === "deleteEvent" && n.visible)
                tryVerify(() => button().length === left + 1, 5000)
                mouseClick(button()[0])
                tryCompare(dialog, "opened", true, 5000)
                dialog.accept()
                tryCompare(screen.dayEvents, "count", left, 5000)
                tryCompare(dialog, "visible", false, 5000)
            }
            tryVerify(() => Tools.findOne(screen, "calendarDayEmpty").visible, 5000)
        }

        function test_months_stay_within_bounds() {
            const screen = createTemporaryObject(calendarScreen, root)
            const calendar = screen.monthCalendar
            verify(calendar.showMonth(2000, 0))
            verify(!calendar.previousMonth())
            compare(calendar.shownYear, 2000)
            verify(calendar.showMonth(2100, 0))
            verify(!calendar.nextMonth())
            verify(!calendar.showMonth(2100, 1))
            compare(calendar.shownMonth, 0)
        }
    }
}
