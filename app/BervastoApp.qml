import QtQuick
import Bervasto.Ui
import Bervasto.Shell
import Bervasto.Lock
import Bervasto.App

// The root of the program: right to left for the whole window (popups and sheets too), the
// theme's surface, and the router's pages.
Item {
    id: root

    // The theme mode setting (its value as below), whether the system's colours are dark, and the
    // start-up, which is ready once it has the database.
    required property ProviderHandle themeMode
    required property bool systemDark
    required property AppStartup startup

    // The theme mode: 0 system, 1 light, 2 dark. The first frame shows the mode's colours; a later
    // change moves the running program to the new ones in 200 ms on a linear curve, on the pages
    // as they are.
    Binding {
        target: Theme
        property: "dark"
        value: root.themeMode.value === 2 || (root.themeMode.value === 0 && root.systemDark)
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
        active: root.startup.ready && root.Window.window !== null && Rtl.apply(root.Window.window)
        // The pages take the keyboard focus: Tab, Escape and the shortcuts start from them.
        focus: true
        sourceComponent: AppNavigator {}
    }

    // One cover over the whole window, above every page, sheet, dialog and note.
    AppLockGate {
        holding: !root.startup.ready
        converting: root.startup.converting
        conversionDone: root.startup.conversionDone
    }
}
