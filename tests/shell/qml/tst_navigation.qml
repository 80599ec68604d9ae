import QtQuick
import QtTest
import Bervasto.Ui
import Bervasto.Navigation
import Bervasto.Shell
import "../../support/qml/Tools.js" as Tools

Item {
    id: root
    width: 800
    height: 600

    AppNavigator {
        id: navigator
        anchors.fill: parent
    }

    TestCase {
        name: "Navigation"
        when: windowShown

        function initTestCase() {
            verify(Rtl.apply(root.Window.window))
        }

        function init() {
            Router.go("/")
            settle()
        }

        function settle() {
            tryCompare(navigator, "busy", false)
            compare(navigator.depth, Router.depth)
            compare(navigator.pageCount, Router.depth)
        }

        function current() { return navigator.currentItem }

        function clickBack() {
            const button = Tools.backButton(current())
            verify(button !== null, "a back button")
            mouseClick(button)
            settle()
        }

        function test_starts_on_the_shell() {
            compare(navigator.depth, 1)
            compare(current().currentIndex, 0)
            verify(current().hasOwnProperty("wide"))
        }

        function test_push_then_back_returns_to_the_shell_with_its_tab() {
            const shell = current()
            shell.currentIndex = 2
            Router.push("/about")
            settle()
            compare(navigator.depth, 2)
            compare(current().title, "عن البرنامج")
            clickBack()
            compare(navigator.depth, 1)
            verify(current() === shell, "the same shell")
            compare(shell.currentIndex, 2)
            compare(shell.currentTab.title, "المهام")
        }

        function test_go_then_back_gives_a_new_shell_on_the_first_tab() {
            const shell = current()
            shell.currentIndex = 2
            shell.objectName = "old shell"
            Router.go("/about")
            settle()
            compare(navigator.depth, 1)
            compare(current().title, "عن البرنامج")
            clickBack()
            compare(navigator.depth, 1)
            verify(current().objectName !== "old shell")
            compare(current().currentIndex, 0)
            compare(current().currentTab.title, "الرئيسية")
        }

        function test_every_location_shows_its_screen_data() {
            return [
                { tag: "/clients", title: "الموكلون", standIn: false },
                { tag: "/clients/new", title: "موكل جديد", standIn: false, below: "ClientsListScreen" },
                { tag: "/clients/new?type=company", title: "موكل جديد", standIn: false, presetType: "company", below: "ClientsListScreen" },
                { tag: "/clients/c-1", title: "تفاصيل الموكل", standIn: false, recordId: "c-1", below: "ClientsListScreen" },
                // An id that no record has opens the editor for a new record.
                { tag: "/clients/c-1/edit", title: "موكل جديد", standIn: false, recordId: "c-1", below: "ClientsListScreen" },
                { tag: "/companies", title: "الشركات", standIn: false },
                { tag: "/cases", title: "الدعاوى", standIn: false },
                { tag: "/cases/new", title: "دعوى جديدة", standIn: false, below: "CasesListScreen" },
                { tag: "/cases/a%2Fb", title: "تفاصيل الدعوى", standIn: false, recordId: "a/b", below: "CasesListScreen" },
                { tag: "/cases/a%2Fb/edit", title: "دعوى جديدة", standIn: false, recordId: "a/b", below: "CasesListScreen" },
                { tag: "/settings", title: "الإعدادات", standIn: true },
                { tag: "/devices", title: "الأجهزة", standIn: true },
                { tag: "/help", title: "المساعدة", standIn: false },
                { tag: "/calendar", title: "التقويم", standIn: false },
                { tag: "/reports", title: "التقارير", standIn: false },
                { tag: "/search", title: "بحث", standIn: false },
                { tag: "/minutes", title: "المحاضر", standIn: false },
                { tag: "/process-servers", title: "المحضرون", standIn: false },
                { tag: "/starred", title: "مميزة", standIn: false },
                { tag: "/tasks", title: "المهام", standIn: false },
                { tag: "/notifications", title: "الإشعارات", standIn: true },
                { tag: "/about", title: "عن البرنامج", standIn: false },
                { tag: "/report-problem", title: "أبلغ عن مشكلة", standIn: false }
            ]
        }
        function test_every_location_shows_its_screen(data) {
            verify(Router.go(data.tag))
            settle()
            const page = current()
            compare(page.title, data.title)
            const screenType = Router.stack()[Router.depth - 1].screenType
            // The screens of features this engine leaves out show their stand-ins.
            compare(page.screenType === screenType, data.standIn)
            if (data.standIn) {
                compare(page.recordId, data.recordId || "")
                compare(page.presetType, data.presetType || "")
            }
            if (data.below) {
                compare(navigator.depth, 2)
                compare(Router.stack()[0].screenType, data.below)
            } else {
                compare(navigator.depth, 1)
            }
        }

        function test_pushed_arguments_reach_the_screen() {
            Router.push("/clients/new?type=company")
            settle()
            compare(current().presetType, "company")
            compare(current().recordId, "")
            Router.push("/clients/new?type=individual")
            settle()
            compare(current().presetType, "")
            Router.push("/cases/" + encodeURIComponent("x/edit") + "/edit")
            settle()
            compare(current().recordId, "x/edit")
            compare(current().title, "دعوى جديدة")
            compare(navigator.depth, 4)
        }

        function test_back_pops_one_page_at_a_time() {
            Router.push("/clients")
            Router.push("/clients/c-1")
            settle()
            compare(navigator.depth, 3)
            clickBack()
            compare(current().title, "الموكلون")
            clickBack()
            compare(navigator.depth, 1)
            compare(current().currentIndex, 0)
        }

        function test_detail_screens_fall_back_to_their_lists_data() {
            return [{ tag: "case", location: "/cases/k1", list: "الدعاوى", fallback: "/cases" },
                    { tag: "client", location: "/clients/c1", list: "الموكلون", fallback: "/clients" }]
        }
        function test_detail_screens_fall_back_to_their_lists(data) {
            Router.go(data.location)
            settle()
            compare(current().backFallback, data.fallback)
            clickBack()
            compare(navigator.depth, 1)
            compare(current().title, data.list)
            // Alone on the stack, the list goes back to a new shell.
            clickBack()
            compare(current().currentIndex, 0)
        }

        function test_starred_has_only_the_plain_back_arrow() {
            Router.go("/starred")
            settle()
            compare(Tools.backButton(current()), null)
            Router.go("/")
            Router.push("/starred")
            settle()
            clickBack()
            compare(navigator.depth, 1)
            compare(current().currentIndex, 0)
        }

        function test_unknown_locations_change_nothing() {
            const shell = current()
            compare(Router.push("/nowhere"), 0)
            verify(!Router.go("/cases/k1/delete"))
            settle()
            verify(current() === shell)
        }

        // Fade-through: the page leaving fades out first, then the page arriving fades in while
        // it grows from 92 %; nothing slides, pushing or going back.
        function test_pages_fade_through_data() {
            return [{ tag: "push", push: true }, { tag: "back", push: false }]
        }
        function test_pages_fade_through(data) {
            compare(Theme.pageTransition, "fadeThrough")
            const shell = current()
            if (!data.push) {
                Router.push("/about")
                settle()
            }
            const leaving = current()
            const samples = []
            let arriving = null
            const sample = () => {
                // A popped page goes once its transition is over.
                if (!arriving || leaving.opacity === undefined)
                    return
                samples.push({ outOpacity: leaving.opacity, inOpacity: arriving.opacity,
                               inScale: arriving.scale, inX: arriving.x, outX: leaving.x })
            }
            const timer = Qt.createQmlObject("import QtQuick; Timer { interval: 10; repeat: true }", root)
            timer.triggered.connect(sample)
            if (data.push) {
                Router.push("/about")
            } else {
                Router.pop()
            }
            arriving = data.push ? navigator.currentItem : shell
            verify(arriving !== leaving)
            timer.start()
            sample()
            tryCompare(navigator, "busy", false)
            timer.stop()
            timer.destroy()
            verify(samples.length > 5, "samples: " + samples.length)
            for (const s of samples) {
                compare(s.inX, 0)
                compare(s.outX, 0)
                // Through: never both pages showing at once.
                verify(s.inOpacity === 0 || s.outOpacity === 0, JSON.stringify(s))
            }
            compare(samples[0].inOpacity, 0)
            fuzzyCompare(samples[0].inScale, 0.92, 0.01)
            verify(samples.some(s => s.inOpacity > 0 && s.inOpacity < 1 && s.inScale > 0.92 && s.inScale < 1),
                   "the arriving page fades in while it grows")
            compare(arriving.opacity, 1)
            compare(arriving.scale, 1)
            compare(arriving.x, 0)
            compare(current(), arriving)
            if (data.push)
                verify(!leaving.visible, "the page below is hidden")
        }

        function test_escape_goes_back_where_the_back_button_would() {
            const shell = current()
            Router.push("/clients")
            Router.push("/clients/c-1")
            settle()
            keyClick(Qt.Key_Escape)
            settle()
            compare(current().title, "الموكلون")
            keyClick(Qt.Key_Escape)
            settle()
            verify(current() === shell)
            // The shell has no back button: Escape leaves it as it is.
            keyClick(Qt.Key_Escape)
            settle()
            verify(current() === shell)
            compare(navigator.depth, 1)
        }

        function test_popping_with_a_result_leaves_the_page() {
            Router.push("/about")
            settle()
            verify(Router.pop("done"))
            settle()
            compare(navigator.depth, 1)
            verify(!Router.pop())
        }
    }
}
