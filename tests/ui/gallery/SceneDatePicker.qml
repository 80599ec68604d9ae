import QtQuick
import Bervasto.Ui

AppWindow {
    property bool dark: false
    width: 520
    height: 640
    visible: true
    Component.onCompleted: { Theme.dark = dark; picker.openAt(new Date(2024, 3, 26)) }
    Page {}
    DatePickerDialog { id: picker }
}
