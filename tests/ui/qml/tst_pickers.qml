import QtQuick
import QtTest
import Bervasto.Ui

Item {
    id: root
    width: 800
    height: 700

    DatePickerDialog {
        id: datePicker
        firstDate: new Date(2000, 0, 1)
        lastDate: new Date(2100, 0, 1)
    }
    TimePickerDialog { id: timePicker; use24HourClock: false }

    function findByName(item, name) {
        if (item.objectName === name)
            return item
        const kids = item.children || []
        for (let i = 0; i < kids.length; ++i) {
            const found = findByName(kids[i], name)
            if (found)
                return found
        }
        return null
    }

    TestCase {
        name: "Pickers"
        when: windowShown

        function initTestCase() {
            Rtl.apply(root.Window.window)
        }

        function cleanup() {
            datePicker.firstDate = new Date(2000, 0, 1)
            datePicker.close()
            timePicker.close()
            tryCompare(datePicker, "visible", false)
            tryCompare(timePicker, "visible", false)
        }

        function test_opening_day_is_brought_within_bounds_data() {
            return [
                { tag: "before", day: new Date(1990, 5, 3), want: new Date(2000, 0, 1) },
                { tag: "after", day: new Date(2150, 5, 3), want: new Date(2100, 0, 1) },
                { tag: "inside", day: new Date(2024, 3, 26, 15, 0), want: new Date(2024, 3, 26) }
            ]
        }
        function test_opening_day_is_brought_within_bounds(data) {
            datePicker.openAt(data.day)
            tryCompare(datePicker, "opened", true)
            compare(datePicker.pendingDate.getTime(), data.want.getTime())
            verify(datePicker.mirrored)
        }

        function test_month_navigation_stops_at_the_bounds() {
            datePicker.openAt(new Date(2000, 0, 15))
            tryCompare(datePicker, "opened", true)
            verify(!datePicker.previousMonth())
            compare(datePicker.shownMonth, 0)
            verify(!root.findByName(datePicker.contentItem, "previousMonth").enabled)
            verify(datePicker.nextMonth())
            compare(datePicker.shownMonth, 1)

            datePicker.openAt(new Date(2100, 0, 1))
            tryCompare(datePicker, "opened", true)
            verify(!datePicker.nextMonth())
            verify(datePicker.isSelectable(2100, 0, 1))
            verify(!datePicker.isSelectable(2100, 0, 2))
            verify(!datePicker.isSelectable(1999, 11, 31))
        }

        function test_picking_a_day_and_accepting() {
            datePicker.openAt(new Date(2024, 4, 7))
            tryCompare(datePicker, "opened", true)
            compare(root.findByName(datePicker.contentItem, "dateHeadline").text, "الثلاثاء، ٧ مايو")
            compare(root.findByName(datePicker.contentItem, "monthLabel").text, "مايو ٢٠٢٤")
            const day = root.findByName(datePicker.contentItem, "day26")
            verify(day)
            // What a screen reader reads, and what finds the day on the accessibility bus.
            compare(day.Accessible.name, "الأحد، ٢٦ مايو")
            compare(root.findByName(datePicker.contentItem, "monthButton").Accessible.name, "مايو ٢٠٢٤")
            mouseClick(day)
            compare(datePicker.pendingDate.getDate(), 26)
            mouseClick(root.findByName(datePicker.contentItem, "acceptButton"))
            tryCompare(datePicker, "visible", false)
            compare(datePicker.selectedDate.getTime(), new Date(2024, 4, 26).getTime())
        }

        function test_days_outside_the_bounds_cannot_be_picked() {
            datePicker.firstDate = new Date(2024, 4, 10)
            datePicker.openAt(new Date(2024, 4, 12))
            tryCompare(datePicker, "opened", true)
            const early = root.findByName(datePicker.contentItem, "day9")
            mouseClick(early)
            compare(datePicker.pendingDate.getDate(), 12, "a click on the day before the first picks nothing")
            verify(!early.enabled)
            // A click on a day is handled before mouseClick returns: the first day, beside it,
            // is picked by one.
            mouseClick(root.findByName(datePicker.contentItem, "day10"))
            compare(datePicker.pendingDate.getDate(), 10)
        }

        function test_time_picker_periods_and_dial() {
            timePicker.openAt(21, 5)
            tryCompare(timePicker, "opened", true)
            verify(timePicker.mirrored)
            compare(root.findByName(timePicker.contentItem, "hourBox").children.length >= 0, true)
            timePicker.setPeriod(false)
            compare(timePicker.pendingHour, 9)
            timePicker.setPeriod(true)
            compare(timePicker.pendingHour, 21)

            const dial = root.findByName(timePicker.contentItem, "dial")
            // Straight up on the hour dial is 12 o'clock in the afternoon period.
            mouseClick(dial, dial.width / 2, 20)
            compare(timePicker.pendingHour, 12)
            compare(timePicker.mode, "minute")
            // Three o'clock position on the minute dial is 15 minutes.
            mouseClick(dial, dial.width - 20, dial.height / 2)
            compare(timePicker.pendingMinute, 15)
            mouseClick(root.findByName(timePicker.contentItem, "acceptButton"))
            tryCompare(timePicker, "visible", false)
            compare(timePicker.hour, 12)
            compare(timePicker.minute, 15)
        }
    }
}
