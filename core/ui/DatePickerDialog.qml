pragma ComponentBehavior: Bound
import QtQuick
import Bervasto.Ui
import QtQuick.Layouts
import QtQuick.Templates as T

// A Material 3 modal date picker limited to [firstDate, lastDate] (both days included). The week
// starts on Saturday; names, numbers and the headline are Arabic. `selectedDate` holds the chosen
// day (the first moment of its local day, Formats.dayStart) once the dialog is accepted.
T.Dialog {
    id: picker

    property date selectedDate: new Date()
    property date firstDate: new Date(2000, 0, 1)
    property date lastDate: new Date(2100, 0, 1)
    property string helpText: "اختيار التاريخ"
    property string acceptText: "حسنًا"
    property string rejectText: "إلغاء"

    // The day being picked, the month on show and whether the year grid is up.
    property date pendingDate: new Date()
    property int shownYear: pendingDate.getFullYear()
    property int shownMonth: pendingDate.getMonth()
    property bool yearMode: false
    readonly property date today: new Date()

    readonly property int _firstKey: _key(firstDate)
    readonly property int _lastKey: _key(lastDate)
    // Saturday first: JavaScript day numbers of the columns.
    readonly property var _weekdays: [6, 0, 1, 2, 3, 4, 5]

    function _key(d) {
        return d.getFullYear() * 10000 + (d.getMonth() + 1) * 100 + d.getDate()
    }
    function _clamp(d) {
        const k = _key(d)
        if (k < _firstKey)
            return Formats.dayStart(firstDate.getFullYear(), firstDate.getMonth(), firstDate.getDate())
        if (k > _lastKey)
            return Formats.dayStart(lastDate.getFullYear(), lastDate.getMonth(), lastDate.getDate())
        return Formats.dayStart(d.getFullYear(), d.getMonth(), d.getDate())
    }
    function isSelectable(year, month, day) {
        const k = year * 10000 + (month + 1) * 100 + day
        return k >= _firstKey && k <= _lastKey
    }
    // Opens on the given day, or today, brought within the bounds.
    function openAt(date) {
        pendingDate = _clamp(date && !isNaN(date.getTime()) ? date : new Date())
        shownYear = pendingDate.getFullYear()
        shownMonth = pendingDate.getMonth()
        yearMode = false
        open()
    }
    function selectDay(year, month, day) {
        if (isSelectable(year, month, day))
            pendingDate = Formats.dayStart(year, month, day)
    }
    function showMonth(year, month) {
        const first = year * 100 + month
        if (first < firstDate.getFullYear() * 100 + firstDate.getMonth()
                || first > lastDate.getFullYear() * 100 + lastDate.getMonth())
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
    function chooseYear(year) {
        const d = _clamp(Formats.dayStart(year, shownMonth, 1))
        showMonth(d.getFullYear(), d.getMonth())
        yearMode = false
    }

    onAccepted: selectedDate = pendingDate

    parent: T.Overlay.overlay
    modal: true
    dim: true
    focus: true
    anchors.centerIn: parent
    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            contentWidth + leftPadding + rightPadding,
                            implicitHeaderWidth, implicitFooterWidth)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             contentHeight + topPadding + bottomPadding
                             + (implicitHeaderHeight > 0 ? implicitHeaderHeight + spacing : 0)
                             + (implicitFooterHeight > 0 ? implicitFooterHeight + spacing : 0))
    width: 360
    padding: 0

    enter: Transition {
        NumberAnimation { property: "opacity"; from: 0; to: 1; duration: Theme.durationShort }
        NumberAnimation { property: "scale"; from: 0.92; to: 1; duration: Theme.durationMedium; easing.type: Easing.OutCubic }
    }
    exit: Transition {
        NumberAnimation { property: "opacity"; to: 0; duration: 120 }
    }

    T.Overlay.modal: Rectangle { color: Theme.withAlpha(Theme.scrim, 0.32) }

    background: Rectangle {
        radius: Theme.shapeExtraLarge
        color: Theme.surfaceContainerHigh
    }

    // Made at once for the ids that tie its parts together; a template has no default to skip.
    contentItem: ColumnLayout { // qmllint disable deferred-property-id
        spacing: 0

        // Header: the help text and the chosen day.
        Text {
            Layout.fillWidth: true
            Layout.topMargin: 16
            Layout.leftMargin: 24
            Layout.rightMargin: 12
            text: picker.helpText
            textFormat: Text.PlainText
            horizontalAlignment: Text.AlignLeft
            font: Theme.labelLarge
            color: Theme.onSurfaceVariant
        }
        Text {
            objectName: "dateHeadline"
            Layout.fillWidth: true
            Layout.leftMargin: 24
            Layout.rightMargin: 12
            Layout.bottomMargin: 8
            text: Formats.mediumDate(picker.pendingDate)
            textFormat: Text.PlainText
            horizontalAlignment: Text.AlignLeft
            font: Theme.headlineMedium
            color: Theme.onSurface
        }
        Rectangle { Layout.fillWidth: true; height: 1; color: Theme.outlineVariant }

        // Month and year, with the arrows to the neighbouring months.
        RowLayout {
            Layout.fillWidth: true
            Layout.leftMargin: 12
            Layout.rightMargin: 12
            Layout.topMargin: 4
            spacing: 0
            T.AbstractButton {
                id: monthButton
                objectName: "monthButton"
                hoverEnabled: true
                implicitHeight: 40
                implicitWidth: implicitContentWidth + leftPadding + rightPadding
                leftPadding: 12
                rightPadding: 12
                onClicked: picker.yearMode = !picker.yearMode
                Accessible.name: Formats.monthYear(Formats.dayStart(picker.shownYear, picker.shownMonth, 1))
                contentItem: Row {
                    spacing: 4
                    Text {
                        objectName: "monthLabel"
                        anchors.verticalCenter: parent.verticalCenter
                        text: Formats.monthYear(Formats.dayStart(picker.shownYear, picker.shownMonth, 1))
                        textFormat: Text.PlainText
                        font: Theme.labelLarge
                        color: Theme.onSurfaceVariant
                    }
                    Icon {
                        anchors.verticalCenter: parent.verticalCenter
                        name: picker.yearMode ? "arrow_drop_up" : "arrow_drop_down"
                        size: 18
                    }
                }
                background: Rectangle {
                    radius: 20
                    color: "transparent"
                    StateLayer { radius: parent.radius; hovered: monthButton.hovered; pressed: monthButton.pressed }
                }
            }
            Item { Layout.fillWidth: true }
            IconButton {
                objectName: "previousMonth"
                visible: !picker.yearMode
                iconName: picker.mirrored ? "chevron_right" : "chevron_left"
                toolTip: "الشهر السابق"
                enabled: picker.shownYear * 100 + picker.shownMonth
                         > picker.firstDate.getFullYear() * 100 + picker.firstDate.getMonth()
                onClicked: picker.previousMonth()
            }
            IconButton {
                objectName: "nextMonth"
                visible: !picker.yearMode
                iconName: picker.mirrored ? "chevron_left" : "chevron_right"
                toolTip: "الشهر التالي"
                enabled: picker.shownYear * 100 + picker.shownMonth
                         < picker.lastDate.getFullYear() * 100 + picker.lastDate.getMonth()
                onClicked: picker.nextMonth()
            }
        }

        // The month grid, or the years.
        Item {
            Layout.fillWidth: true
            Layout.leftMargin: 12
            Layout.rightMargin: 12
            implicitHeight: 7 * 44

            Grid {
                id: days
                visible: !picker.yearMode
                columns: 7
                anchors.horizontalCenter: parent.horizontalCenter
                readonly property int lead: (Formats.dayStart(picker.shownYear, picker.shownMonth, 1).getDay() + 1) % 7
                readonly property int length: Formats.dayStart(picker.shownYear, picker.shownMonth + 1, 0).getDate()

                Repeater {
                    model: 7
                    Text {
                        required property int index
                        width: 48
                        height: 44
                        text: Formats.weekdayNarrow(picker._weekdays[index])
                        textFormat: Text.PlainText
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                        font: Theme.bodySmall
                        color: Theme.onSurface
                    }
                }
                Repeater {
                    model: 42
                    T.AbstractButton {
                        id: cell
                        required property int index
                        readonly property int day: index - days.lead + 1
                        readonly property bool inMonth: day >= 1 && day <= days.length
                        readonly property bool selectable: inMonth
                                                           && picker.isSelectable(picker.shownYear, picker.shownMonth, day)
                        readonly property bool selected: inMonth && picker.pendingDate.getFullYear() === picker.shownYear
                                                         && picker.pendingDate.getMonth() === picker.shownMonth
                                                         && picker.pendingDate.getDate() === day
                        readonly property bool isToday: inMonth && picker.today.getFullYear() === picker.shownYear
                                                        && picker.today.getMonth() === picker.shownMonth
                                                        && picker.today.getDate() === day
                        objectName: inMonth ? "day" + day : ""
                        // Named as the day it picks, so that it can be found and read out.
                        Accessible.name: inMonth ? Formats.mediumDate(Formats.dayStart(picker.shownYear, picker.shownMonth, day)) : ""
                        Accessible.ignored: !inMonth
                        width: 48
                        height: 44
                        // Cells outside the month keep their place in the grid, empty.
                        opacity: inMonth ? 1 : 0
                        enabled: selectable
                        hoverEnabled: true
                        onClicked: picker.selectDay(picker.shownYear, picker.shownMonth, day)
                        contentItem: Item {}
                        background: Rectangle {
                            anchors.centerIn: parent
                            width: 40
                            height: 40
                            radius: 20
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
                                anchors.centerIn: parent
                                text: Formats.arabicNumber(cell.day)
                                textFormat: Text.PlainText
                                font: Theme.bodyLarge
                                color: cell.selected ? Theme.onPrimary
                                                     : !cell.selectable ? Theme.withAlpha(Theme.onSurface, 0.38)
                                                     : cell.isToday ? Theme.primary : Theme.onSurface
                            }
                        }
                    }
                }
            }

            GridView {
                id: years
                visible: picker.yearMode
                anchors.fill: parent
                clip: true
                cellWidth: width / 3
                cellHeight: 52
                model: picker.lastDate.getFullYear() - picker.firstDate.getFullYear() + 1
                onVisibleChanged: if (visible) positionViewAtIndex(picker.shownYear - picker.firstDate.getFullYear(), GridView.Center)
                delegate: T.AbstractButton {
                    id: yearCell
                    required property int index
                    readonly property int year: picker.firstDate.getFullYear() + index
                    readonly property bool selected: year === picker.shownYear
                    width: years.cellWidth
                    height: years.cellHeight
                    hoverEnabled: true
                    onClicked: picker.chooseYear(year)
                    Accessible.name: Formats.arabicNumber(year)
                    contentItem: Item {}
                    background: Rectangle {
                        anchors.centerIn: parent
                        width: 72
                        height: 36
                        radius: 18
                        color: yearCell.selected ? Theme.primary : "transparent"
                        StateLayer { radius: parent.radius; hovered: yearCell.hovered; pressed: yearCell.pressed }
                        Text {
                            anchors.centerIn: parent
                            text: Formats.arabicNumber(yearCell.year)
                            textFormat: Text.PlainText
                            font: Theme.bodyLarge
                            color: yearCell.selected ? Theme.onPrimary : Theme.onSurfaceVariant
                        }
                    }
                }
            }
        }

        RowLayout {
            Layout.alignment: Qt.AlignRight
            Layout.rightMargin: 12
            Layout.bottomMargin: 12
            spacing: 8
            TextButton {
                text: picker.rejectText
                onClicked: picker.reject()
            }
            TextButton {
                objectName: "acceptButton"
                text: picker.acceptText
                onClicked: picker.accept()
            }
        }
    }
}
