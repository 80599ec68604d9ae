pragma ComponentBehavior: Bound
import QtQuick
import Bervasto.Ui
import QtQuick.Layouts
import QtQuick.Templates as T

// A Material 3 time picker with a dial. `hour` (0-23) and `minute` hold the chosen time once the
// dialog is accepted. The 12-hour clock shows the "ص"/"م" periods; the 24-hour clock an inner ring.
T.Dialog {
    id: picker

    property int hour: 9
    property int minute: 0
    property bool use24HourClock: Formats.use24HourClock
    property string helpText: "اختيار الوقت"
    property string acceptText: "حسنًا"
    property string rejectText: "إلغاء"

    property int pendingHour: hour
    property int pendingMinute: minute
    // "hour" or "minute": what the dial sets.
    property string mode: "hour"

    function openAt(h, m) {
        pendingHour = Math.max(0, Math.min(23, h))
        pendingMinute = Math.max(0, Math.min(59, m))
        mode = "hour"
        open()
    }
    function pad(n) {
        return Formats.toArabicDigits(n < 10 ? "0" + n : String(n))
    }
    function setPeriod(pm) {
        if (pm && pendingHour < 12)
            pendingHour += 12
        else if (!pm && pendingHour >= 12)
            pendingHour -= 12
    }
    // Sets the value under a point of the dial (in dial coordinates); `finished` moves from the
    // hour to the minutes.
    function pickAt(px, py, finished) {
        const c = dial.width / 2
        const dx = px - c
        const dy = py - c
        let angle = Math.atan2(dx, -dy)
        if (angle < 0)
            angle += 2 * Math.PI
        if (mode === "hour") {
            let h = Math.round(angle / (2 * Math.PI) * 12) % 12
            if (use24HourClock) {
                const inner = Math.sqrt(dx * dx + dy * dy) < c - 52
                pendingHour = inner ? h + 12 : h
            } else {
                pendingHour = (pendingHour >= 12 ? 12 : 0) + h
            }
            if (finished)
                mode = "minute"
        } else {
            pendingMinute = Math.round(angle / (2 * Math.PI) * 60) % 60
        }
    }

    onAccepted: {
        hour = pendingHour
        minute = pendingMinute
    }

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
    width: 328
    padding: 24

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

    // Made at once: the dialog's functions reach the dial.
    contentItem: ColumnLayout { // qmllint disable deferred-property-id
        spacing: 20

        Text {
            Layout.fillWidth: true
            text: picker.helpText
            textFormat: Text.PlainText
            horizontalAlignment: Text.AlignLeft
            font: Theme.labelMedium
            color: Theme.onSurfaceVariant
        }

        // Hours and minutes read left to right, as clocks do, also in a right-to-left layout.
        Row {
            Layout.alignment: Qt.AlignHCenter
            spacing: 6
            LayoutMirroring.enabled: false
            LayoutMirroring.childrenInherit: true

            Repeater {
                model: ["hour", "minute"]
                delegate: Row {
                    id: unit
                    required property string modelData
                    required property int index
                    spacing: 6
                    Text {
                        visible: unit.index === 1
                        width: 16
                        height: 72
                        text: ":"
                        font.family: Theme.fontFamily
                        font.pixelSize: 48
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                        color: Theme.onSurface
                    }
                    T.AbstractButton {
                        id: box
                        objectName: unit.modelData + "Box"
                        readonly property bool active: picker.mode === unit.modelData
                        width: 96
                        height: 72
                        hoverEnabled: true
                        onClicked: picker.mode = unit.modelData
                        contentItem: Item {}
                        background: Rectangle {
                            radius: Theme.shapeSmall
                            color: box.active ? Theme.primaryContainer : Theme.surfaceContainerHighest
                            StateLayer { radius: parent.radius; hovered: box.hovered; pressed: box.pressed }
                            Text {
                                anchors.centerIn: parent
                                text: unit.modelData === "hour"
                                      ? (picker.use24HourClock ? picker.pad(picker.pendingHour)
                                                               : Formats.arabicNumber(picker.pendingHour % 12 === 0 ? 12 : picker.pendingHour % 12))
                                      : picker.pad(picker.pendingMinute)
                                font.family: Theme.fontFamily
                                font.pixelSize: 44
                                color: box.active ? Theme.onPrimaryContainer : Theme.onSurface
                            }
                        }
                    }
                }
            }

            Column {
                visible: !picker.use24HourClock
                leftPadding: 6
                Repeater {
                    model: [{ label: "ص", pm: false }, { label: "م", pm: true }]
                    delegate: T.AbstractButton {
                        id: period
                        required property var modelData
                        required property int index
                        readonly property bool selected: (picker.pendingHour >= 12) === period.modelData.pm
                        objectName: period.modelData.pm ? "pmButton" : "amButton"
                        width: 52
                        height: 36
                        hoverEnabled: true
                        onClicked: picker.setPeriod(period.modelData.pm)
                        contentItem: Item {}
                        background: Rectangle {
                            color: period.selected ? Theme.tertiaryContainer : "transparent"
                            border.width: 1
                            border.color: Theme.outline
                            radius: Theme.shapeSmall
                            StateLayer { radius: parent.radius; hovered: period.hovered; pressed: period.pressed }
                            Text {
                                anchors.centerIn: parent
                                text: period.modelData.label
                                font: Theme.titleMedium
                                color: period.selected ? Theme.onTertiaryContainer : Theme.onSurfaceVariant
                            }
                        }
                    }
                }
            }
        }

        // The dial. A clock face is never mirrored.
        Rectangle {
            id: dial
            objectName: "dial"
            Layout.alignment: Qt.AlignHCenter
            LayoutMirroring.enabled: false
            LayoutMirroring.childrenInherit: true
            width: 256
            height: 256
            radius: 128
            color: Theme.surfaceContainerHighest

            readonly property real outerRadius: 128 - 24
            readonly property real innerRadius: 128 - 24 - 44
            readonly property int handValue: picker.mode === "hour" ? picker.pendingHour : picker.pendingMinute
            readonly property real handAngle: picker.mode === "hour" ? (picker.pendingHour % 12) / 12 * 2 * Math.PI
                                                                     : picker.pendingMinute / 60 * 2 * Math.PI
            readonly property real handLength: picker.mode === "hour" && picker.use24HourClock && picker.pendingHour >= 12
                                               ? innerRadius : outerRadius

            // Hand and the selector at its end.
            Rectangle {
                x: dial.width / 2 - 1
                y: dial.height / 2 - dial.handLength
                width: 2
                height: dial.handLength
                color: Theme.primary
                transform: Rotation {
                    origin.x: 1
                    origin.y: dial.handLength
                    angle: dial.handAngle * 180 / Math.PI
                }
            }
            Rectangle {
                width: 48
                height: 48
                radius: 24
                color: Theme.primary
                x: dial.width / 2 + dial.handLength * Math.sin(dial.handAngle) - 24
                y: dial.height / 2 - dial.handLength * Math.cos(dial.handAngle) - 24
            }
            Rectangle {
                width: 8
                height: 8
                radius: 4
                color: Theme.primary
                anchors.centerIn: parent
            }

            Repeater {
                model: picker.mode === "hour" && picker.use24HourClock ? 24 : 12
                Text {
                    required property int index
                    readonly property bool inner: index >= 12
                    readonly property int value: picker.mode === "hour" ? (picker.use24HourClock ? index
                                                                                                  : (index === 0 ? 12 : index))
                                                                        : index * 5
                    readonly property real r: inner ? dial.innerRadius : dial.outerRadius
                    readonly property real a: (index % 12) / 12 * 2 * Math.PI
                    readonly property bool selected: picker.mode === "hour"
                                                     ? (picker.use24HourClock ? picker.pendingHour === index
                                                                              : picker.pendingHour % 12 === index % 12)
                                                     : picker.pendingMinute === index * 5
                    width: 48
                    height: 48
                    x: dial.width / 2 + r * Math.sin(a) - 24
                    y: dial.height / 2 - r * Math.cos(a) - 24
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    text: picker.mode === "minute" || (picker.use24HourClock && value === 0) ? picker.pad(value)
                                                                                              : Formats.arabicNumber(value)
                    font.family: Theme.fontFamily
                    font.pixelSize: inner ? 14 : 16
                    color: selected ? Theme.onPrimary : Theme.onSurface
                }
            }

            MouseArea {
                anchors.fill: parent
                onPressed: mouse => picker.pickAt(mouse.x, mouse.y, false)
                onPositionChanged: mouse => picker.pickAt(mouse.x, mouse.y, false)
                onReleased: mouse => picker.pickAt(mouse.x, mouse.y, true)
            }
        }

        RowLayout {
            Layout.alignment: Qt.AlignRight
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
