import QtQuick
import QtTest
import Bervasto.Ui
import Bervasto.Navigation
import Bervasto.Shell
import "../../support/qml/Tools.js" as Tools

Item {
    id: root
    width: 1000
    height: 1000

    MainShell {
        id: shell
        width: 720
        height: 1000
    }

    SignalSpy { id: pushed; target: Router; signalName: "pushed" }

    TestCase {
        name: "MainShell"
        when: windowShown

        function initTestCase() {
            verify(Rtl.apply(root.Window.window))
        }

        function init() {
            Router.go("/")
            shell.width = 720
            shell.currentIndex = 0
            pushed.clear()
        }

        function rail() { return Tools.findOne(shell, "navigationRail") }
        function bar() { return Tools.findOne(shell, "navigationBar") }

        // The destination buttons of the rail or bar, in tab order.
        function destinations(control) {
            return Tools.findAll(control, node => node.hasOwnProperty("selected") && node.hasOwnProperty("modelData"))
        }

        function test_rail_from_720() {
            shell.width = 720
            tryVerify(() => rail() !== null)
            compare(bar(), null)
            const divider = Tools.findOne(shell, "railDivider")
            compare(divider.width, 1)
            // Right to left: the rail at the right edge, the divider beside it, the tab to its left.
            const r = rail().mapToItem(shell, 0, 0)
            fuzzyCompare(r.x + rail().width, shell.width, 0.5)
            const d = divider.mapToItem(shell, 0, 0)
            fuzzyCompare(d.x + 1, r.x, 0.5)
            const tab = shell.currentTab.mapToItem(shell, 0, 0)
            fuzzyCompare(tab.x, 0, 0.5)
            fuzzyCompare(shell.currentTab.width, shell.width - rail().width - 1, 0.5)
            compare(destinations(rail()).map(b => b.modelData.label), ["الرئيسية", "الدعاوى", "المهام", "القائمة"])
            compare(destinations(rail()).map(b => b.modelData.icon), ["home", "gavel", "checklist", "menu"])
        }

        function test_bar_below_720() {
            shell.width = 719
            tryVerify(() => bar() !== null)
            compare(rail(), null)
            compare(Tools.findOne(shell, "railDivider"), null)
            compare(bar().height, 64)
            const b = bar().mapToItem(shell, 0, 0)
            fuzzyCompare(b.y + 64, shell.height, 0.5)
            fuzzyCompare(shell.currentTab.height, shell.height - 64, 0.5)
            fuzzyCompare(shell.currentTab.width, 719, 0.5)
            compare(destinations(bar()).map(d => d.modelData.label), ["الرئيسية", "الدعاوى", "المهام", "القائمة"])
        }

        // The selected destination shows its icon's filled form, the others their outlines;
        // the menu has no filled form.
        function test_selected_tab_icon_is_filled_data() {
            return [{ tag: "rail", width: 720 }, { tag: "bar", width: 719 }]
        }
        function test_selected_tab_icon_is_filled(data) {
            shell.width = data.width
            const control = () => data.width >= 720 ? rail() : bar()
            tryVerify(() => control() !== null)
            const families = () => destinations(control()).map(
                b => Tools.findAll(b, n => n.hasOwnProperty("filled") && n.hasOwnProperty("name"))[0].font.family)
            const outline = Theme.iconFamily
            const filled = "Material Symbols Outlined Filled"
            compare(families(), [filled, outline, outline, outline])
            mouseClick(destinations(control())[2])
            tryCompare(shell, "currentIndex", 2)
            compare(families(), [outline, outline, filled, outline])
            mouseClick(destinations(control())[3])
            tryCompare(shell, "currentIndex", 3)
            compare(families(), [outline, outline, outline, outline])
            shell.currentIndex = 0
        }

        function test_first_tab_is_home() {
            compare(shell.currentIndex, 0)
            compare(shell.currentTab.title, "الرئيسية")
        }

        function test_tab_switch_builds_the_tab_afresh_data() {
            return [{ tag: "rail", width: 720 }, { tag: "bar", width: 719 }]
        }
        function test_tab_switch_builds_the_tab_afresh(data) {
            shell.width = data.width
            const control = () => data.width >= 720 ? rail() : bar()
            tryVerify(() => control() !== null)
            mouseClick(destinations(control())[1])
            compare(shell.currentIndex, 1)
            const cases = shell.currentTab
            compare(cases.title, "الدعاوى")
            cases.objectName = "seen before"

            mouseClick(destinations(control())[2])
            compare(shell.currentTab.title, "المهام")
            // Only the selected tab is alive.
            verify(!cases.visible)
            tryVerify(() => Tools.findByName(shell, "seen before").length === 0)

            mouseClick(destinations(control())[1])
            compare(shell.currentTab.title, "الدعاوى")
            verify(shell.currentTab.objectName !== "seen before")
            compare(destinations(control())[1].selected, true)
            compare(destinations(control())[2].selected, false)
        }

        function test_resizing_across_720_keeps_the_tab_and_builds_it_afresh() {
            shell.currentIndex = 2
            const before = shell.currentTab
            before.objectName = "wide tab"
            shell.width = 600
            tryVerify(() => bar() !== null)
            compare(shell.currentIndex, 2)
            compare(shell.currentTab.title, "المهام")
            verify(shell.currentTab.objectName !== "wide tab")
            compare(destinations(bar())[2].selected, true)
        }

        function test_menu_lists_its_sections_and_rows() {
            shell.currentIndex = 3
            const menu = shell.currentTab
            compare(menu.appBar.title, "القائمة")
            compare(menu.appBar.showBack, false)
            const titles = Tools.findAll(menu, n => n.font !== undefined && n.text !== undefined
                                              && ["السجلّات", "الأدوات", "حول"].indexOf(n.text) >= 0)
            compare(titles.map(t => t.text), ["السجلّات", "الأدوات", "حول"])
            for (const title of titles) {
                compare(title.color, Theme.primary)
                compare(title.font.pixelSize, Theme.labelLarge.pixelSize)
            }
            const rows = Tools.findByName(menu, "menuRow")
            compare(rows.map(r => r.headline), [
                "الموكلون", "الشركات", "مميزة", "التقويم", "المحاضر", "المحضرون", "التقارير",
                "الإشعارات", "النسخ الاحتياطي", "الإعدادات",
                "عن البرنامج", "أبلغ عن مشكلة"])
            compare(rows.map(r => r.route), [
                "/clients", "/companies", "/starred", "/calendar", "/minutes", "/process-servers", "/reports",
                "/notifications", "/settings", "/settings",
                "/about", "/report-problem"])
            compare(rows.map(r => r.leadingIconName), [
                "groups", "business", "star", "calendar_month", "description", "badge", "bar_chart",
                "notifications", "backup", "settings", "info", "report_problem"])
            // Two labels come from the localisation.
            compare(rows[4].headline, AppLocalizations.minutes)
            compare(rows[8].headline, AppLocalizations.backup)
            for (const row of rows) {
                // Right to left the chevron points right, at the row's left end.
                compare(row.trailingIconName, "chevron_right")
                verify(row.mirrored)
            }
        }

        function test_menu_rows_push_their_paths() {
            shell.currentIndex = 3
            const rows = Tools.findByName(shell.currentTab, "menuRow")
            compare(rows.length, 12)
            for (let i = 0; i < rows.length; ++i) {
                const row = rows[i]
                mouseClick(row)
                compare(pushed.count, i + 1, row.headline)
                compare(Router.location, row.route)
                compare(Router.depth, 2)
                // Pushed over the shell: the shell's page stays below.
                compare(Router.stack()[0].screenType, "MainShell")
                Router.pop()
            }
        }
    }
}
