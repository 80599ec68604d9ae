import QtQuick
import Bervasto.Ui

AppWindow {
    property bool dark: false
    width: 520
    height: 640
    visible: true
    Component.onCompleted: { Theme.dark = dark; picker.openAt(21, 5) }
    Page {}
    TimePickerDialog { id: picker; use24HourClock: false }
}
