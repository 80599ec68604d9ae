import QtQuick
import QtTest
import Bervasto.Ui
import Bervasto.Calendar
import Bervasto.Navigation
import "../../../support/qml/Tools.js" as Tools

// The calendar screen over a real database; each test starts on an empty one.
Item {
    id: root
    width: 412
    height: 860

    Component { id: calendarScreen; CalendarScreen { anchors.fill: parent } }
    Component { id: wideHost; Item { width: 1920; height: 860; CalendarScreen { anchors.fill: parent } } }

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

        // The dots are those of the month on show, and follow a session written while it shows.
        function test_dots_follow_the_month_shown() {
            harness.writeSession("", "case-1", new Date(2031, 0, 10, 9, 0), "")
            harness.writeSession("", "case-2", new Date(2031, 0, 10, 11, 0), "")
            harness.writeSession("", "case-3", new Date(2031, 1, 12, 9, 0), "")
            const screen = createTemporaryObject(calendarScreen, root)
            const calendar = screen.monthCalendar
            const dots = day => Tools.findOne(calendar, "calendarDay" + day).dots
            verify(calendar.showMonth(2031, 0))
            tryCompare(Tools.findOne(calendar, "calendarDay10"), "dots", 2, 5000)
            compare(dots(12), 0)
            verify(calendar.showMonth(2031, 1))
            tryCompare(Tools.findOne(calendar, "calendarDay12"), "dots", 1, 5000)
            compare(dots(10), 0)
            harness.writeSession("", "case-4", new Date(2031, 1, 20, 9, 0), "")
            tryCompare(Tools.findOne(calendar, "calendarDay20"), "dots", 1, 5000)
            compare(dots(12), 1)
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
            Tools.clickDialogButton(test, dialog, dialog.rejectText)
            // A session written after the answer shows beside the first: the answer deleted nothing.
            harness.writeSession("", "case-2", today(23, 0), "")
            tryCompare(screen.dayEvents, "count", 2, 5000)

            for (const left of [1, 0]) {
                const button = () => Tools.findAll(screen, n => n.objectName === "deleteEvent" && n.visible)
                tryVerify(() => button().length === left + 1, 5000)
                mouseClick(button()[0])
                tryCompare(dialog, "opened", true, 5000)
                Tools.clickDialogButton(test, dialog, dialog.acceptText)
                tryCompare(screen.dayEvents, "count", left, 5000)
                tryCompare(dialog, "visible", false, 5000)
            }
            tryVerify(() => Tools.findOne(screen, "calendarDayEmpty").visible, 5000)
        }

        // A session's time is written on the program's clock, the system's 12- or 24-hour one,
        // as every other time of day is; the line follows a change of that clock.
        function test_session_time_follows_the_clock() {
            harness.writeSession("", "case-1", today(14, 30), "")
            const was24 = Formats.use24HourClock
            Formats.use24HourClock = true
            const screen = createTemporaryObject(calendarScreen, root)
            tryCompare(screen.dayEvents, "count", 1, 5000)
            const headline = () => Tools.findAll(Tools.findOne(screen, "calendarSession"),
                                                 n => n.objectName === "listItemHeadline")[0].text
            tryVerify(() => screen.dayEvents.count === 1 && Tools.findOne(screen, "calendarSession") !== null, 5000)
            compare(headline(), "جلسة — ١٤:٣٠")
            Formats.use24HourClock = false
            compare(headline(), "جلسة — ٢:٣٠ م")
            // The same text as the case screens write.
            compare(headline(), "جلسة — " + Formats.timeOfDay(today(14, 30)))
            Formats.use24HourClock = was24
        }

        // The weekday names in the locale's short form from Saturday, Friday and Saturday as the
        // weekend, and the neighbouring months' days shown muted around the month.
        function test_month_face() {
            const screen = createTemporaryObject(calendarScreen, root)
            const calendar = screen.monthCalendar
            verify(calendar.showMonth(2026, 4)) // May 2026 starts on a Friday
            const names = []
            for (let i = 0; i < 7; ++i)
                names.push(Tools.findOne(calendar, "calendarWeekday" + i).text)
            compare(names, [0, 1, 2, 3, 4, 5, 6].map(i => Qt.locale("ar_EG").dayName([6, 0, 1, 2, 3, 4, 5][i], Locale.ShortFormat)))
            verify(names.every(name => name.length > 1), names.join(" "))
            const weekend = [0, 1, 2, 3, 4, 5, 6].map(i => Qt.colorEqual(Tools.findOne(calendar, "calendarWeekday" + i).color, Theme.error))
            compare(weekend, [true, false, false, false, false, false, true])
            // 1 May 2026 is a Friday: the sixth column; before it 25 to 30 April, muted and not chosen.
            const first = Tools.findOne(calendar, "calendarDay1")
            compare(first.index, 6)
            verify(first.weekend)
            const cells = Tools.findAll(calendar, n => n.hasOwnProperty("shownDay") && n.hasOwnProperty("inMonth"))
            compare(cells.slice(0, 6).map(c => c.shownDay), [25, 26, 27, 28, 29, 30])
            verify(cells.slice(0, 6).every(c => !c.inMonth && !c.enabled && c.visible && c.opacity === 1))
            // After 31 May the June days follow.
            compare(cells[6 + 31].shownDay, 1)
            verify(!cells[6 + 31].inMonth)
        }

        // On a wide window the month and the day's list keep the readable column, centred.
        function test_readable_column_on_a_wide_window() {
            const wide = createTemporaryObject(wideHost, root)
            const screen = wide.children[0]
            const column = Tools.findOne(screen, "calendarColumn")
            const card = Tools.findOne(screen, "calendarCard")
            tryVerify(() => card.width > 0)
            verify(card.width <= Theme.readableWidth, "card " + card.width)
            const x = card.mapToItem(screen, 0, 0).x
            fuzzyCompare(x, (screen.width - card.width) / 2, 1)
            compare(Tools.findOne(screen, "calendarDayList").width, card.width)
        }

        // A day of 400 sessions makes tiles only for the part of the list in view, also while it
        // scrolls to the last one; that tile, reached by scrolling, opens its own case.
        function test_a_long_day_makes_only_the_tiles_in_view() {
            for (let i = 0; i < 400; ++i)
                harness.writeSession("", "case-" + i, today(0, i), "")
            Tools.settleDatabase(test, harness)
            const screen = createTemporaryObject(calendarScreen, root)
            tryCompare(screen.dayEvents, "count", 400, 10000)
            const list = Tools.findOne(screen, "calendarDayList")
            const tiles = () => Tools.findAll(list, n => n.objectName === "calendarSession" && n.visible)
            const made = () => Tools.findAll(list, n => n.objectName === "calendarSession").length
            tryVerify(() => tiles().length > 0, 5000)
            // Those in view and in the view's buffer beyond either edge, and one cut at each end.
            const inView = Math.ceil((list.height + 2 * list.cacheBuffer) / (tiles()[0].height + list.spacing)) + 2
            verify(made() <= inView, made() + " tiles made for " + inView + " in view")

            // Latest first: the day's first session (at 00:00, of case-0) is the list's last tile.
            const shows = tile => {
                const top = tile.mapToItem(list, 0, 0).y
                return top >= 0 && top + tile.height <= list.height
            }
            let last = null
            for (let step = 0; step < 1000 && !last; ++step) {
                list.contentY = Math.min(list.contentY + list.height * 0.9, list.originY + list.contentHeight + list.bottomMargin - list.height)
                waitForRendering(list)
                verify(tiles().length <= inView, tiles().length + " tiles shown at " + list.contentY)
                verify(made() <= 2 * inView, made() + " tiles made at " + list.contentY)
                last = tiles().find(t => t.caseId === "case-0" && shows(t)) || null
                if (!last && list.atYEnd)
                    break
            }
            verify(last, "the day's first session shows at the list's end")
            mouseClick(last)
            tryCompare(Router, "location", Locations.caseDetail("case-0"), 5000)
            Router.go("/")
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
