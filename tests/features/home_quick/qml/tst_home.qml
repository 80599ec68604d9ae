import QtQuick
import QtTest
import Bervasto.Ui
import Bervasto.Shell
import Bervasto.Home
import Bervasto.Clients
import Bervasto.Navigation
import "../../../support/qml/Tools.js" as Tools

// The home and notifications screens over writes through the controllers; each test starts on an
// empty database of its own.
Item {
    id: root
    width: 412
    height: 1400

    Component { id: homeScreen; HomeScreen { anchors.fill: parent } }
    Component { id: notificationsScreen; NotificationsScreen { anchors.fill: parent } }
    Component { id: clientsScreen; ClientsListScreen { anchors.fill: parent } }
    Item { id: host; anchors.fill: parent }
    // The program's window is this wide.
    Item { id: wideHost; width: 1280; height: 720 }

    TestCase {
        name: "Home"
        when: windowShown

        function initTestCase() {
            verify(Rtl.apply(root.Window.window))
        }

        function init() {
            Theme.dark = false
        }

        function cleanup() {
            compare(harness.writeError, "")
        }

        function shoot(item, name) {
            for (const dark of [false, true]) {
                Theme.dark = dark
                wait(350)
                const done = { saved: false }
                verify(item.grabToImage(result => {
                    done.saved = result.saveToFile(harness.screenshotDir + "/" + name + "-" + (dark ? "dark" : "light") + ".png")
                }))
                tryVerify(() => done.saved, 5000)
            }
            Theme.dark = false
        }

        function at(daysFromToday, hour, minute) {
            const d = new Date()
            return new Date(d.getFullYear(), d.getMonth(), d.getDate() + daysFromToday, hour, minute || 0)
        }

        function texts(section) {
            return Tools.findAll(section, o => o.objectName === "sessionTile" || o.objectName === "taskTile")
                .map(t => t.headline)
        }

        function test_empty_home() {
            harness.freshDatabase("", 0)
            const screen = createTemporaryObject(homeScreen, host)
            verify(screen)
            tryVerify(() => screen.summary.hasValue, 5000)
            compare(Tools.findOne(screen, "greeting").text, "مساء الخير")
            verify(Tools.findOne(screen, "todayDate").text.length > 0)
            const empties = Tools.findAll(screen, o => o.objectName === "agendaEmpty").map(o => o.text)
            compare(empties, ["لا مواعيد اليوم", "لا مواعيد قادمة"])
            // No data, no backup reminder; no release, no update notice.
            tryVerify(() => !Tools.findOne(screen, "backupBanner").visible, 5000)
            verify(!Tools.findOne(screen, "updateBanner").visible)
            compare(Tools.findOne(screen, "sessionsTodayFigure").figure, "٠")
            // The sheet actions are not offered until their sheets exist.
            verify(Tools.findOne(screen, "newCaseAction"))
            verify(Tools.findOne(screen, "newClientAction"))
        }

        function test_wide_window_lines_everything_up_in_one_column() {
            harness.freshDatabase("2.5.1", 999999)
            const caseId = harness.writeCase("12")
            harness.writeSession(caseId, at(0, 10, 0), -2)
            const screen = createTemporaryObject(homeScreen, wideHost)
            verify(screen)
            tryVerify(() => Tools.findAll(screen, o => o.objectName === "sessionTile").length === 1, 5000)
            tryVerify(() => Tools.findOne(screen, "updateBanner").visible, 5000)
            const column = Tools.findOne(screen, "homeColumn")
            verify(column.width <= Theme.readableWidth + 32)
            const edges = item => {
                const p = item.mapToItem(screen, 0, 0)
                return [Math.round(p.x), Math.round(p.x + item.width)]
            }
            // Right to left: the first of a row of quick actions or figures is at the start (the
            // right), the last at the end.
            const [left, right] = edges(Tools.findOne(screen, "searchLauncher"))
            verify(Math.abs(left - (screen.width - right)) <= 1, "the column is centred")
            const starts = ["updateBanner", "greeting", "todayDate", "agendaEmpty", "sessionTile", "newCaseAction",
                            "newSessionAction", "overviewCard"]
            const ends = ["updateBanner", "greeting", "todayDate", "newClientAction", "newTaskAction", "overviewCard"]
            // The tiles come in with their entrance animation: wait for them to settle.
            for (const name of starts)
                tryVerify(() => edges(Tools.findVisible(screen, name))[1] === right, 5000, name)
            for (const name of ends)
                tryVerify(() => edges(Tools.findVisible(screen, name))[0] === left, 5000, name)
        }

        function test_agenda_banners_and_ticking() {
            harness.freshDatabase("2.5.1", 999999)
            const caseId = harness.writeCase("12")
            harness.writeSession(caseId, at(0, 0, 5), -2)
            harness.writeSession("gone-case", at(1, 10), -2)
            const open = harness.writeTask("تسليم المذكرة", at(0, 0), false)
            harness.writeTask("مهمة منتهية", at(0, 0), true)
            harness.writeTask("بعد أسبوع", at(7, 0), false)
            harness.writeTask("بعد ثمانية أيام", at(8, 0), false)

            const screen = createTemporaryObject(homeScreen, host)
            verify(screen)
            tryCompare(screen.todayItems, "count", 3, 5000)
            tryCompare(screen.upcomingItems, "count", 2, 5000)
            const today = Tools.findOne(screen, "todaySection")
            compare(texts(today).length, 3)
            verify(texts(today).indexOf("جلسة — دعوى ١٢") >= 0)
            verify(texts(Tools.findOne(screen, "upcomingSection")).indexOf("جلسة — دعوى") >= 0)
            const doneTile = Tools.findAll(today, o => o.objectName === "taskTile" && o.headline === "مهمة منتهية")[0]
            verify(doneTile.struckThrough)

            // Banners: the release's version in Arabic-Indic digits, and the backup reminder of a
            // profile that never backed up.
            tryVerify(() => Tools.findOne(screen, "updateBanner").visible, 5000)
            compare(Tools.findOne(screen, "updateBannerText").text, "تحديث متاح — الإصدار ٢.٥.١")
            tryVerify(() => Tools.findOne(screen, "backupBanner").visible, 5000)
            compare(Tools.findOne(screen, "casesFigure").figure, "١")
            compare(Tools.findOne(screen, "sessionsTodayFigure").figure, "١")
            shoot(screen, "home")

            // Ticking the open task stores it done.
            const openTile = Tools.findAll(today, o => o.objectName === "taskTile" && o.headline === "تسليم المذكرة")[0]
            const box = Tools.findOne(openTile, "taskDoneBox")
            verify(box && !box.checked)
            mouseClick(box)
            tryVerify(() => harness.storedDone(open) === 1, 5000)
            tryVerify(() => box.checked, 5000)

            // Dismissed banners stay hidden for the run.
            mouseClick(Tools.findOne(screen, "backupBannerClose"))
            tryVerify(() => !Tools.findOne(screen, "backupBanner").visible, 5000)
            mouseClick(Tools.findOne(screen, "updateBannerClose"))
            tryVerify(() => !Tools.findOne(screen, "updateBanner").visible, 5000)
        }

        function test_notifications() {
            harness.freshDatabase("", 0)
            const caseId = harness.writeCase("3")
            harness.writeSession(caseId, at(2, 11), 60)
            harness.writeSession(caseId, at(40, 11), -2)
            harness.writeTask("مراجعة", at(3, 0), false)
            harness.writeTask("منجزة", at(3, 0), true)
            const screen = createTemporaryObject(notificationsScreen, host)
            verify(screen)
            tryCompare(screen.alerts, "count", 2, 5000)
            compare(screen.alerts.get(0).title, "جلسة — دعوى ٣")
            verify(screen.alerts.get(0).hasLead)
            verify(!screen.alerts.get(1).hasLead)
            verify(!Tools.findOne(screen, "notificationsEmpty").visible)
            shoot(screen, "notifications")

            harness.removeCase(caseId)
            tryVerify(() => screen.alerts.count === 2 && screen.alerts.get(0).title === "جلسة — دعوى", 5000)
        }

        // A task's alert opens that task's sheet, not a new task's.
        function test_a_task_alert_opens_its_task() {
            harness.freshDatabase("", 0)
            const taskId = harness.writeTask("مراجعة", at(3, 0), false)
            const screen = createTemporaryObject(notificationsScreen, host)
            tryCompare(screen.alerts, "count", 1, 5000)
            tryVerify(() => Tools.findVisible(screen, "taskAlert") !== null, 5000)
            mouseClick(Tools.findVisible(screen, "taskAlert"))
            tryVerify(() => Sheets.current !== null && Sheets.current.opened, 5000)
            const sheet = Sheets.current
            compare(sheet.editor.recordId, taskId)
            verify(!sheet.editor.isNew)
            sheet.close()
            tryVerify(() => Sheets.current === null, 5000)
        }

        // "Now" is read each time a screen is shown: a program left open overnight, or over a
        // month end, shows the new day's agenda and alerts once the screen comes back into view.
        function test_now_moves_past_midnight_and_a_month_end() {
            harness.freshDatabase("", 0)
            harness.setNow(new Date(2026, 0, 31, 23, 50))
            const caseId = harness.writeCase("4")
            harness.writeSession(caseId, new Date(2026, 1, 1, 10, 0), -2)
            harness.writeSession(caseId, new Date(2026, 0, 31, 23, 55), -2)
            harness.writeSession(caseId, new Date(2026, 2, 3, 0, 5), -2)
            const home = createTemporaryObject(homeScreen, host)
            tryCompare(home.todayItems, "count", 1, 5000)
            tryCompare(home.upcomingItems, "count", 1, 5000)
            compare(Tools.findOne(home, "todayDate").text, Formats.fullDate(new Date(2026, 0, 31, 12)))
            const alerts = createTemporaryObject(notificationsScreen, host)
            tryCompare(alerts.alerts, "count", 2, 5000)
            compare(alerts.alerts.get(0).time.getDate(), 31)

            harness.setNow(new Date(2026, 1, 1, 0, 10))
            for (const screen of [home, alerts])
                screen.visible = false
            for (const screen of [home, alerts])
                screen.visible = true
            tryCompare(Tools.findOne(home, "todayDate"), "text", Formats.fullDate(new Date(2026, 1, 1, 12)), 5000)
            tryVerify(() => home.todayItems.count === 1 && home.todayItems.get(0).time.getDate() === 1, 5000)
            compare(home.upcomingItems.count, 0)
            compare(Tools.findOne(home, "sessionsTodayFigure").figure, "١")
            // The session that has passed leaves the alerts, the one thirty days on comes in.
            tryVerify(() => alerts.alerts.count === 2 && alerts.alerts.get(1).time.getMonth() === 2, 5000)
            compare(alerts.alerts.get(0).time.getDate(), 1)

            // A screen made later takes "now" at once, without a list changing first.
            harness.setNow(new Date(2026, 1, 2, 9, 0))
            const later = createTemporaryObject(notificationsScreen, host)
            tryCompare(later.alerts, "count", 1, 5000)
            const laterHome = createTemporaryObject(homeScreen, host)
            tryCompare(Tools.findOne(laterHome, "todayDate"), "text", Formats.fullDate(new Date(2026, 1, 2, 12)), 5000)
            compare(laterHome.todayItems.count, 0)
        }

        // A list that cannot be read shows as a failure with its Arabic line, not as an empty
        // office.
        function test_a_failed_list_shows_on_home() {
            harness.freshDatabase("", 0)
            harness.writeCase("5")
            const screen = createTemporaryObject(homeScreen, host)
            tryCompare(Tools.findOne(screen, "casesFigure"), "figure", "١", 5000)
            verify(!Tools.findOne(screen, "homeFailure").visible)
            harness.breakTable("cases")
            tryVerify(() => Tools.findOne(screen, "homeFailure").visible, 5000)
            compare(Tools.findOne(screen, "homeErrorTitle").text, "تعذّرت قراءة البيانات")
            verify(Tools.findOne(screen, "homeError").text.length > 0)
            verify(!Tools.findOne(screen, "damageNotice").visible)

            shoot(screen, "home-failure")
        }

        // A file the program cannot read is named for what it is, in Arabic, with what to do, on
        // the home screen and on a list; never SQLite's English text, and no retry where the file
        // itself is at fault.
        function test_an_unreadable_file_says_why_data() {
            return [
                { tag: "wrongKey", open: () => harness.wrongKeyDatabase(),
                  note: "مفتاح هذا الجهاز لا يفتح ملف البيانات، أو أن بدايته تالفة. استعد بياناتك من نسخة احتياطية." },
                { tag: "truncated", open: () => harness.truncatedDatabase(),
                  note: "ملف البيانات تالف، ولن يُحفظ فيه أي تغيير بعد الآن. استعد بياناتك من نسخة احتياطية." },
            ]
        }
        function test_an_unreadable_file_says_why(data) {
            data.open()
            const home = createTemporaryObject(homeScreen, host)
            tryVerify(() => Tools.findOne(home, "damageNotice").visible, 10000, "the home screen names the failure")
            compare(Tools.findOne(home, "damageNoticeText").text, data.note)
            verify(!Tools.findOne(home, "damageNoticeRetry").visible)
            verify(!Tools.findOne(home, "homeFailure").visible)
            const list = createTemporaryObject(clientsScreen, host)
            const error = Tools.findOne(list, "clientsError")
            tryVerify(() => error.visible, 10000, "the list names the failure")
            compare(error.text, data.note)
            compare(Tools.findOne(list, "clientsErrorTitle").text, "تعذّرت قراءة البيانات")
            shoot(home, "home-unreadable-" + data.tag)
        }

        // One damaged page in the middle of the file: after the first screen, the check says so
        // plainly, and a write is refused instead of going into the file.
        function test_a_damaged_file_says_so_and_takes_no_writes() {
            harness.damagedDatabase()
            const screen = createTemporaryObject(homeScreen, host)
            tryVerify(() => Tools.findOne(screen, "damageNotice").visible, 10000)
            verify(Tools.findOne(screen, "damageNoticeText").text.indexOf("نسخة احتياطية") >= 0)
            shoot(screen, "home-damaged")
            harness.writeTask("بعد التلف", at(0, 12), false)
            tryVerify(() => harness.writeError !== "", 5000)
            compare(harness.takeWriteError(),
                    "ملف البيانات تالف، ولن يُحفظ فيه أي تغيير بعد الآن. استعد بياناتك من نسخة احتياطية.")
        }

        function test_notifications_empty() {
            harness.freshDatabase("", 0)
            const screen = createTemporaryObject(notificationsScreen, host)
            verify(screen)
            verify(Tools.findOne(screen, "notificationsEmpty").visible)
            compare(Tools.findOne(screen, "notificationsEmpty").message, "لا تنبيهات قادمة")
        }
    }
}
