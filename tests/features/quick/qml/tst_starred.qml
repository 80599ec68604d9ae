import QtQuick
import QtTest
import Bervasto.Ui
import Bervasto.Starred
import "../../../support/qml/Tools.js" as Tools

// The starred items screen over a real database; each test starts on an empty one.
Item {
    id: root
    width: 412
    height: 860

    Component { id: starredScreen; StarredScreen { anchors.fill: parent } }

    TestCase {
        id: test
        name: "Starred"
        when: windowShown

        function initTestCase() {
            verify(Rtl.apply(root.Window.window))
        }

        function init() {
            harness.freshDatabase()
        }

        function cleanup() {
            compare(harness.writeError, "")
        }

        function headers(screen) {
            return Tools.findAll(screen, n => n.objectName === "starredHeader" && n.visible)
                .sort((a, b) => a.mapToItem(screen, 0, 0).y - b.mapToItem(screen, 0, 0).y).map(n => n.text)
        }

        function test_groups_in_order_and_empty_ones_hidden() {
            harness.writeStarred("tasks", "مذكرة")
            const screen = createTemporaryObject(starredScreen, root)
            tryCompare(screen.items, "count", 2, 5000)
            tryVerify(() => headers(screen).length === 1, 5000)
            compare(headers(screen), ["المهام"])
            harness.writeStarred("clients", "   ")
            harness.writeStarred("cases", "77")
            tryCompare(screen.items, "count", 6, 5000)
            tryVerify(() => headers(screen).join() === "الدعاوى,الموكلون,المهام", 5000)
            // Each row has its kind's delegate, also the rows that came before the others.
            tryVerify(() => Tools.findAll(screen, n => n.objectName === "starredCase" && n.visible).length === 1, 5000)
            // A name of spaces shows "؟".
            compare(Tools.findOne(screen, "starredClientInitial").text, "؟")
            Tools.shoot(test, Theme, screen, harness.screenshotDir, "starred")
        }

        // Each kind's star: the client's and the task's own buttons, and the case card's star.
        function test_unstarring_the_last_item_shows_the_empty_text_data() {
            return [
                { tag: "cases", row: "starredCase" },
                { tag: "clients", row: "starredClient" },
                { tag: "tasks", row: "starredTask" }
            ]
        }

        function test_unstarring_the_last_item_shows_the_empty_text(data) {
            harness.writeStarred(data.tag, "أحمد")
            const screen = createTemporaryObject(starredScreen, root)
            tryCompare(screen.items, "count", 2, 5000)
            verify(!Tools.findOne(screen, "starredEmpty").visible)
            tryVerify(() => Tools.findVisible(screen, data.row) !== null, 5000)
            const stars = Tools.findAll(Tools.findVisible(screen, data.row), n => n.iconName === "star" && n.visible)
            compare(stars.length, 1)
            mouseClick(stars[0])
            tryVerify(() => Tools.findOne(screen, "starredEmpty").visible, 5000)
            compare(screen.items.count, 0)
        }
    }
}
