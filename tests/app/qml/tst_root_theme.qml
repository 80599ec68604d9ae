import QtQuick
import QtTest
import Bervasto.Ui
import Bervasto.App

// The root as it ships decides the theme from the theme mode and the system's colours.
Item {
    id: container
    width: 400
    height: 300

    Component { id: rootComponent; BervastoApp { anchors.fill: parent } }

    TestCase {
        name: "RootTheme"
        when: windowShown

        function make(mode, systemDark) {
            harness.setMode(mode)
            const root = createTemporaryObject(rootComponent, container,
                                               { themeMode: harness.themeMode, systemDark: systemDark,
                                                 startup: harness.startup })
            verify(root)
            return root
        }

        function test_mode_and_system_colours_data() {
            return [
                { tag: "system, light system", mode: 0, systemDark: false, dark: false },
                { tag: "system, dark system", mode: 0, systemDark: true, dark: true },
                { tag: "light, dark system", mode: 1, systemDark: true, dark: false },
                { tag: "light, light system", mode: 1, systemDark: false, dark: false },
                { tag: "dark, light system", mode: 2, systemDark: false, dark: true },
                { tag: "dark, dark system", mode: 2, systemDark: true, dark: true },
            ]
        }

        function test_mode_and_system_colours(data) {
            // The opposite first: the root must set it.
            Theme.dark = !data.dark
            make(data.mode, data.systemDark)
            compare(Theme.dark, data.dark)
        }

        function test_a_new_choice_or_new_system_colours_follow() {
            const root = make(0, false)
            compare(Theme.dark, false)
            harness.setMode(2)
            tryCompare(Theme, "dark", true)
            harness.setMode(1)
            tryCompare(Theme, "dark", false)
            root.systemDark = true
            compare(Theme.dark, false, "a light choice stays light")
            harness.setMode(0)
            tryCompare(Theme, "dark", true)
            root.systemDark = false
            compare(Theme.dark, false)
        }
    }
}
