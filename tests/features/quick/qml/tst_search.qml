import QtQuick
import QtTest
import Bervasto.Ui
import Bervasto.Search
import Bervasto.Navigation
import "../../../support/qml/Tools.js" as Tools

// The office-wide search screen over a real database; each test starts on an empty one.
Item {
    id: root
    width: 412
    height: 860

    Component { id: searchScreen; GlobalSearchScreen { anchors.fill: parent } }

    TestCase {
        id: test
        name: "GlobalSearch"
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

        // The lines on the screen, top to bottom; headers marked "# ".
        function lines(screen) {
            return Tools.findAll(screen, n => (n.objectName === "searchResult" || n.objectName === "searchGroupHeader")
                && n.visible)
                .map(n => ({ y: n.mapToItem(screen, 0, 0).y, text: n.objectName === "searchResult" ? n.headline : "# " + n.text }))
                .sort((a, b) => a.y - b.y).map(n => n.text)
        }

        function test_typing_finds_every_group_in_order() {
            harness.writeCase("A123", "إيجار")
            harness.writeCase("", "تعويض 123")
            harness.writeClient("أحمد", "0123")
            harness.writeTask("", "مذكرة 123")
            const screen = createTemporaryObject(searchScreen, root)
            const field = Tools.findOne(screen, "globalSearchField")
            tryVerify(() => field.activeFocus, 5000)
            verify(Tools.findOne(screen, "searchPrompt").visible)

            // Spaces only: still the prompt, not "no results".
            keyClick(Qt.Key_Space)
            keyClick(Qt.Key_Space)
            verify(Tools.findOne(screen, "searchPrompt").visible)
            verify(!Tools.findOne(screen, "searchNoResults").visible)

            field.text = "  123 "
            tryVerify(() => lines(screen).length === 7, 5000)
            // Each group in its list's order: a case without a number comes first.
            compare(lines(screen), ["# الدعاوى", "دعوى", "دعوى A١٢٣", "# الموكلون", "أحمد", "# المهام", "مذكرة 123"])

            // Arabic-Indic digits do not find Western ones.
            field.text = "١٢٣"
            tryVerify(() => Tools.findOne(screen, "searchNoResults").visible, 5000)
            Tools.shoot(test, Theme, screen, harness.screenshotDir, "search-no-results")
        }

        // A tapped case or client opens its own detail.
        function test_a_result_opens_its_record() {
            const caseId = harness.writeCase("A55", "")
            const clientId = harness.writeClient("سامي 55", "")
            const screen = createTemporaryObject(searchScreen, root)
            Tools.findOne(screen, "globalSearchField").text = "55"
            tryVerify(() => lines(screen).length === 4, 5000)
            const result = headline => Tools.findAll(screen, n => n.objectName === "searchResult" && n.visible
                && n.headline === headline)[0]
            Tools.click(test, result("دعوى A٥٥"))
            tryCompare(Router, "location", Locations.caseDetail(caseId), 5000)
            Tools.click(test, result("سامي 55"))
            tryCompare(Router, "location", Locations.clientDetail(clientId), 5000)
            Router.go("/")
        }

        function test_results_follow_writes() {
            const task = harness.writeTask("", "مذكرة دفاع")
            const screen = createTemporaryObject(searchScreen, root)
            Tools.findOne(screen, "globalSearchField").text = "مذكرة"
            tryVerify(() => lines(screen).length === 2, 5000)
            // A match written while the screen is open joins its group; the deleted one leaves.
            harness.writeTask("", "مذكرة ثانية")
            tryVerify(() => lines(screen).length === 3, 5000)
            harness.deleteTask(task)
            tryCompare(screen.results, "count", 2, 5000)
            harness.writeClient("مذكرة", "")
            tryVerify(() => lines(screen)[0] === "# الموكلون", 5000)
            Tools.shoot(test, Theme, screen, harness.screenshotDir, "search-results")
        }
    }
}
