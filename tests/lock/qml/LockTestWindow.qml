import QtQuick
import Bervasto.Ui
import Bervasto.Lock

// A root window as the program has one: a page in a loud colour (so any leak through the cover
// shows), a field and a button on it, a shortcut, a sheet with a field, the notes, and the one
// lock gate.
AppWindow {
    id: win

    width: 480
    height: 640
    visible: true

    property alias gate: gate
    property alias sheet: sheet
    property alias notes: notes
    property alias pageField: pageField
    property alias pageButton: pageButton
    property alias sheetField: sheetField
    property int pageClicks: 0
    property int shortcutHits: 0
    readonly property color pageColor: "#ff0000"

    Rectangle {
        anchors.fill: parent
        color: win.pageColor
    }
    FilledTextField {
        id: pageField
        x: 40
        y: 40
        width: 300
        label: "بحث"
    }
    FilledButton {
        id: pageButton
        x: 40
        y: 120
        text: "إضافة"
        onClicked: win.pageClicks++
    }
    Shortcut {
        sequence: "Ctrl+N"
        onActivated: win.shortcutHits++
    }
    NoteHost {
        id: notes
        anchors.fill: parent
        z: 10
    }
    BottomSheet {
        id: sheet
        initialFraction: 0.5
        FilledTextField {
            id: sheetField
            x: 24
            width: 300
            label: "ملاحظة"
        }
    }
    // Placed as the root window places it: its window is the one it is in.
    AppLockGate {
        id: gate
    }
}
