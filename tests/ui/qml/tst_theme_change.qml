import QtQuick
import QtTest
import Bervasto.Ui

// A change of the theme mode moves a running page to the new colours over 200 ms, linearly, and
// leaves the page itself as it was: the same items, their text, focus and scroll position.
Item {
    id: root
    width: 420
    height: 480

    Component {
        id: pageComponent
        Rectangle {
            width: 420
            height: 480
            color: Theme.surface
            property alias field: nameField
            property alias card: card
            property alias list: list
            FilledTextField { id: nameField; width: 300; label: "الاسم" }
            AppCard { id: card; y: 90; width: 300; height: 60 }
            ListView {
                id: list
                y: 170
                width: 300
                height: 200
                clip: true
                model: 100
                delegate: AppText { text: "بند " + index; height: 30 }
            }
        }
    }

    TestCase {
        name: "ThemeChange"
        when: windowShown

        function init() {
            Theme.transitionDuration = 0
            Theme.dark = false
        }

        function cleanup() {
            Theme.transitionDuration = 0
            Theme.dark = false
        }

        // Each channel of `colour` between those of `a` and `b`, and strictly inside where they differ.
        function verifyBetween(colour, a, b, what) {
            for (const channel of ["r", "g", "b"]) {
                const low = Math.min(a[channel], b[channel])
                const high = Math.max(a[channel], b[channel])
                if (low === high)
                    compare(colour[channel], low, what + " " + channel)
                else
                    verify(colour[channel] > low && colour[channel] < high,
                           what + " " + channel + ": " + colour[channel] + " not inside " + low + ".." + high)
            }
        }

        function test_a_mode_change_moves_the_colours_and_keeps_the_page() {
            Theme.dark = true
            const darkSurface = Qt.color(Theme.surface)
            const darkCard = Qt.color(Theme.cardColor)
            Theme.dark = false
            const lightSurface = Qt.color(Theme.surface)
            const lightCard = Qt.color(Theme.cardColor)

            const page = createTemporaryObject(pageComponent, root)
            const field = page.field
            const card = page.card
            const list = page.list
            field.input.forceActiveFocus()
            field.text = "أحمد محمود"
            field.input.cursorPosition = 3
            list.contentY = 600
            waitForRendering(page)

            Theme.transitionDuration = 200
            Theme.dark = true
            verify(Theme.dark)
            themeClock.seek(100)
            verifyBetween(page.color, lightSurface, darkSurface, "surface at 100 ms")
            verifyBetween(card.color, lightCard, darkCard, "card at 100 ms")

            themeClock.seek(200)
            verify(Qt.colorEqual(page.color, darkSurface), "surface at 200 ms: " + page.color)
            verify(Qt.colorEqual(card.color, darkCard), "card at 200 ms: " + card.color)

            // Nothing was made again: the same items, in the same state.
            verify(page.field === field && page.card === card && page.list === list)
            compare(field.text, "أحمد محمود")
            compare(field.input.cursorPosition, 3)
            verify(field.input.activeFocus)
            compare(list.contentY, 600)
        }

        function test_the_transition_runs_on_its_own_in_its_time() {
            Theme.dark = true
            const darkSurface = Qt.color(Theme.surface)
            Theme.dark = false
            const page = createTemporaryObject(pageComponent, root)
            Theme.transitionDuration = 200
            Theme.dark = true
            tryVerify(() => Qt.colorEqual(page.color, darkSurface), 2000)
        }
    }
}
