import QtQuick
import Bervasto.Ui
import Bervasto.Shell
import Bervasto.Lock

// The root of the program: right to left for the whole window (popups and sheets too), the
// theme's surface, and the router's pages.
Item {
    id: root

    // The theme mode: 0 system, 1 light, 2 dark. The first frame shows the mode's colours; a later
    // change moves the running program to the new ones in 200 ms on a linear curve, on the pages
    // as they are.
    Binding {
        target: Theme
        property: "dark"
        value: themeMode.value === 2 || (themeMode.value === 0 && systemDark)
    }
    Component.onCompleted: Theme.transitionDuration = 200

    Binding {
        target: root.Window.window
        when: root.Window.window !== null
        property: "color"
        value: Theme.surface
    }

    // The content is made only once the root item's mirroring is on, so its first layout mirrors,
    // and once start-up has the database: until then the lock's splash covers the window.
    Loader {
        anchors.fill: parent
        active: startup.ready && root.Window.window !== null && Rtl.apply(root.Window.window)
        // The pages take the keyboard focus: Tab, Escape and the shortcuts start from them.
        focus: true
        sourceComponent: AppNavigator {}
    }

    // One cover over the whole window, above every page, sheet, dialog and note.
    AppLockGate {
        holding: !startup.ready
    }
}
