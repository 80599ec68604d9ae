import QtQuick
import QtTest
import Bervasto.Ui
import "../../support/qml/Tools.js" as Tools

// The date picker and the month calendar in Cairo, where the last Friday of April starts at 01:00
// (run with TZ=Africa/Cairo): the day clicked is the day picked, and April has its 30 days.
Item {
    id: root
    width: 800
    height: 700

    DatePickerDialog {
        id: datePicker
        firstDate: new Date(2000, 0, 1)
        lastDate: new Date(2100, 0, 1)
    }

    MonthCalendar {
        id: calendar
        width: 7 * 56
        property var clicked: null
        onDayClicked: day => {
            clicked = day
            selectedDate = day
        }
    }

    TestCase {
        name: "DaysWithoutMidnight"
        when: windowShown

        function initTestCase() {
            Rtl.apply(root.Window.window)
            // Summer time from the last Friday of April: without it nothing here is tested.
            verify(new Date(2024, 3, 20, 12).getTimezoneOffset() === -120
                   && new Date(2024, 3, 26, 12).getTimezoneOffset() === -180,
                   "Africa/Cairo is not the local zone (TZ=Africa/Cairo, tzdata)")
        }

        function cleanup() {
            datePicker.close()
            tryCompare(datePicker, "visible", false)
        }

        function days_data() {
            return [
                { tag: "2024", year: 2024, day: 26, headline: "الجمعة، ٢٦ أبريل" },
                { tag: "2025", year: 2025, day: 25, headline: "الجمعة، ٢٥ أبريل" },
                { tag: "2026", year: 2026, day: 24, headline: "الجمعة، ٢٤ أبريل" }
            ]
        }

        // Clicks the month arrows from the month on show to April of `year`.
        function showApril(year) {
            const target = year * 12 + 3
            for (let guard = 0; guard < 1200; ++guard) {
                const shown = datePicker.shownYear * 12 + datePicker.shownMonth
                if (shown === target)
                    return
                mouseClick(Tools.findOne(datePicker.contentItem, shown > target ? "previousMonth" : "nextMonth"))
            }
            fail("the picker did not reach April " + year)
        }

        function test_picker_keeps_the_clicked_day_data() { return days_data() }
        function test_picker_keeps_the_clicked_day(data) {
            datePicker.openAt(new Date())
            tryCompare(datePicker, "opened", true)
            showApril(data.year)
            compare(Tools.findOne(datePicker.contentItem, "monthLabel").text, "أبريل " + Formats.arabicNumber(data.year))
            const cell = Tools.findOne(datePicker.contentItem, "day" + data.day)
            verify(cell && cell.enabled)
            mouseClick(cell)
            verify(cell.selected, "the clicked cell is the one marked")
            compare(Tools.findOne(datePicker.contentItem, "dateHeadline").text, data.headline)
            mouseClick(Tools.findOne(datePicker.contentItem, "acceptButton"))
            tryCompare(datePicker, "visible", false)
            const picked = datePicker.selectedDate
            compare([picked.getFullYear(), picked.getMonth(), picked.getDate()], [data.year, 3, data.day])
            compare(Formats.mediumDate(picked), data.headline)
        }

        function test_calendar_selects_the_tapped_day_data() { return days_data() }
        function test_calendar_selects_the_tapped_day(data) {
            calendar.selectedDate = new Date(data.year, 3, 10)
            calendar.clicked = null
            const cell = Tools.findOne(calendar, "calendarDay" + data.day)
            verify(cell && cell.enabled)
            mouseClick(cell)
            verify(calendar.clicked !== null)
            compare([calendar.clicked.getFullYear(), calendar.clicked.getMonth(), calendar.clicked.getDate()],
                    [data.year, 3, data.day])
            verify(cell.selected, "the tapped day is the one selected")
            verify(!Tools.findOne(calendar, "calendarDay" + (data.day - 1)).selected)
        }

        // In 2027 the last Friday of April is the 30th: both grids still end on it.
        function test_april_ending_on_a_day_without_midnight_has_thirty_days() {
            calendar.selectedDate = new Date(2027, 3, 10)
            const last = Tools.findOne(calendar, "calendarDay30")
            verify(last && last.visible && last.opacity === 1, "the calendar shows 30 April 2027")
            mouseClick(last)
            compare(calendar.clicked.getDate(), 30)

            datePicker.openAt(new Date(2027, 3, 10))
            tryCompare(datePicker, "opened", true)
            const cell = Tools.findOne(datePicker.contentItem, "day30")
            verify(cell && cell.enabled, "the picker offers 30 April 2027")
            mouseClick(cell)
            mouseClick(Tools.findOne(datePicker.contentItem, "acceptButton"))
            tryCompare(datePicker, "visible", false)
            compare(datePicker.selectedDate.getDate(), 30)
            compare(datePicker.selectedDate.getMonth(), 3)
        }
    }
}
