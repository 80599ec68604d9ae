pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Bervasto.Ui

// A month calendar: the month and year between the chevrons to the neighbouring months, the
// weekday names (the locale's short form) from Saturday, the days with today and the selected day
// marked, the neighbouring months' days muted around them, Friday and Saturday as the weekend as
// the week runs in Egypt, and up to four marker dots under a day's number. A swipe sideways
// changes the month. Months stay within [firstDate, lastDate].
Item {
    id: calendar

    property date selectedDate: new Date()
    property date firstDate: new Date(2000, 0, 1)
    property date lastDate: new Date(2100, 0, 1)
    property int shownYear: selectedDate.getFullYear()
    property int shownMonth: selectedDate.getMonth()
    // The dots of each day of the shown month: dayDots[d - 1] for day d; none for a day beyond it.
    property var dayDots: []
    readonly property date today: new Date()
    readonly property bool mirrored: LayoutMirroring.enabled

    signal dayClicked(date day)

    readonly property var _weekdays: [6, 0, 1, 2, 3, 4, 5]
    // Names only: numbers are written by Formats.
    readonly property var _names: Qt.locale("ar_EG")
    // Columns from Saturday: Saturday and Friday are the weekend.
    function isWeekendColumn(column) { return column === 0 || column === 6 }

    function isoDay(year, month, day) {
        return year + "-" + String(month + 1).padStart(2, "0") + "-" + String(day).padStart(2, "0")
    }
    function _monthKey(year, month) { return year * 100 + month }
    function showMonth(year, month) {
        const key = _monthKey(year, month)
        if (key < _monthKey(firstDate.getFullYear(), firstDate.getMonth())
                || key > _monthKey(lastDate.getFullYear(), lastDate.getMonth()))
            return false
        shownYear = year
        shownMonth = month
        return true
    }
    function nextMonth() {
        return shownMonth === 11 ? showMonth(shownYear + 1, 0) : showMonth(shownYear, shownMonth + 1)
    }
    function previousMonth() {
        return shownMonth === 0 ? showMonth(shownYear - 1, 11) : showMonth(shownYear, shownMonth - 1)
    }
    function _dayKey(year, month, day) { return year * 10000 + (month + 1) * 100 + day }
    function isSelectable(year, month, day) {
        const k = _dayKey(year, month, day)
        return k >= _dayKey(firstDate.getFullYear(), firstDate.getMonth(), firstDate.getDate())
            && k <= _dayKey(lastDate.getFullYear(), lastDate.getMonth(), lastDate.getDate())
    }

    implicitWidth: 7 * 48
    implicitHeight: column.implicitHeight

    ColumnLayout {
        id: column
        anchors.left: parent.left
        anchors.right: parent.right
        spacing: 0

        RowLayout {
            Layout.fillWidth: true
            spacing: 0
            IconButton {
                objectName: "previousMonth"
                iconName: calendar.mirrored ? "chevron_right" : "chevron_left"
                toolTip: "الشهر السابق"
                enabled: calendar._monthKey(calendar.shownYear, calendar.shownMonth)
                         > calendar._monthKey(calendar.firstDate.getFullYear(), calendar.firstDate.getMonth())
                onClicked: calendar.previousMonth()
            }
            Text {
                objectName: "calendarMonth"
                Layout.fillWidth: true
                text: Formats.monthYear(Formats.dayStart(calendar.shownYear, calendar.shownMonth, 1))
                textFormat: Text.PlainText
                horizontalAlignment: Text.AlignHCenter
                font: Theme.titleMedium
                color: Theme.onSurface
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
            IconButton {
                objectName: "nextMonth"
                iconName: calendar.mirrored ? "chevron_left" : "chevron_right"
                toolTip: "الشهر التالي"
                enabled: calendar._monthKey(calendar.shownYear, calendar.shownMonth)
                         < calendar._monthKey(calendar.lastDate.getFullYear(), calendar.lastDate.getMonth())
                onClicked: calendar.nextMonth()
            }
        }

        Grid {
            id: days
            Layout.alignment: Qt.AlignHCenter
            columns: 7
            readonly property real cellWidth: Math.min(56, calendar.width / 7)
            readonly property int lead: (Formats.dayStart(calendar.shownYear, calendar.shownMonth, 1).getDay() + 1) % 7
            readonly property int length: Formats.dayStart(calendar.shownYear, calendar.shownMonth + 1, 0).getDate()
            readonly property int previousLength: Formats.dayStart(calendar.shownYear, calendar.shownMonth, 0).getDate()

            Repeater {
                model: 7
                Text {
                    required property int index
                    objectName: "calendarWeekday" + index
                    width: days.cellWidth
                    height: 32
                    text: calendar._names.dayName(calendar._weekdays[index], Locale.ShortFormat)
                    textFormat: Text.PlainText
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    fontSizeMode: Text.HorizontalFit
                    minimumPixelSize: 9
                    font: Theme.bodySmall
                    color: calendar.isWeekendColumn(index) ? Theme.error : Theme.onSurfaceVariant
                }
            }
            Repeater {
                model: 42
                T.AbstractButton {
                    id: cell
                    required property int index
                    readonly property int day: index - days.lead + 1
                    readonly property bool inMonth: day >= 1 && day <= days.length
                    readonly property bool weekend: calendar.isWeekendColumn(index % 7)
                    // The number shown: a neighbouring month's day outside this month.
                    readonly property int shownDay: day < 1 ? days.previousLength + day
                                                    : day > days.length ? day - days.length : day
                    readonly property bool selected: inMonth && calendar.selectedDate.getFullYear() === calendar.shownYear
                                                     && calendar.selectedDate.getMonth() === calendar.shownMonth
                                                     && calendar.selectedDate.getDate() === day
                    readonly property bool isToday: inMonth && calendar.today.getFullYear() === calendar.shownYear
                                                    && calendar.today.getMonth() === calendar.shownMonth
                                                    && calendar.today.getDate() === day
                    readonly property int dots: inMonth ? Math.min(4, calendar.dayDots[day - 1] || 0) : 0
                    objectName: inMonth ? "calendarDay" + day : ""
                    width: days.cellWidth
                    height: 48
                    enabled: inMonth && calendar.isSelectable(calendar.shownYear, calendar.shownMonth, day)
                    hoverEnabled: true
                    Accessible.role: Accessible.Button
                    Accessible.name: inMonth ? String(day) : ""
                    Accessible.onPressAction: if (enabled) clicked()
                    onClicked: calendar.dayClicked(Formats.dayStart(calendar.shownYear, calendar.shownMonth, day))
                    contentItem: Item {}
                    background: Item {
                        Rectangle {
                            anchors.horizontalCenter: parent.horizontalCenter
                            y: 2
                            width: 36
                            height: 36
                            radius: 18
                            color: cell.selected ? Theme.primary : "transparent"
                            border.width: cell.isToday && !cell.selected ? 1 : 0
                            border.color: Theme.primary
                            StateLayer {
                                radius: parent.radius
                                layerColor: cell.selected ? Theme.onPrimary : Theme.onSurface
                                hovered: cell.hovered
                                pressed: cell.pressed
                            }
                            Text {
                                objectName: "calendarDayNumber"
                                anchors.centerIn: parent
                                text: String(cell.shownDay)
                                textFormat: Text.PlainText
                                font: Theme.bodyLarge
                                color: cell.selected ? Theme.onPrimary
                                                     : !cell.enabled ? Theme.withAlpha(Theme.onSurface, 0.38)
                                                     : cell.isToday ? Theme.primary
                                                     : cell.weekend ? Theme.error : Theme.onSurface
                            }
                        }
                        Row {
                            objectName: "calendarMarkers"
                            anchors.horizontalCenter: parent.horizontalCenter
                            anchors.bottom: parent.bottom
                            anchors.bottomMargin: 3
                            spacing: 2
                            Repeater {
                                model: cell.dots
                                Rectangle {
                                    width: 5
                                    height: 5
                                    radius: 2.5
                                    color: cell.selected ? Theme.primary : Theme.tertiary
                                }
                            }
                        }
                    }
                }
            }
        }
    }

    // A sideways swipe moves a month, forwards against the reading direction.
    DragHandler {
        id: swipe
        target: null
        xAxis.enabled: true
        yAxis.enabled: false
        onActiveChanged: {
            if (active)
                return
            const dx = centroid.position.x - centroid.pressPosition.x
            if (Math.abs(dx) < 60)
                return
            if ((dx > 0) !== calendar.mirrored)
                calendar.previousMonth()
            else
                calendar.nextMonth()
        }
    }
}
