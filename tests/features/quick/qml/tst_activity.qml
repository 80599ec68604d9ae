import QtQuick
import QtTest
import Bervasto.Ui
import Bervasto.Navigation
import Bervasto.Tasks
import Bervasto.PoliceReports
import Bervasto.ProcessServers
import "../../../support/qml/Tools.js" as Tools

// The tasks, police reports and process servers screens with their sheets; each test starts on an
// empty database of its own.
Item {
    id: root
    width: 412
    height: 860

    Component { id: tasksScreen; TasksScreen { anchors.fill: parent } }
    Component { id: reportsScreen; PoliceReportsScreen { anchors.fill: parent } }
    Component { id: serversScreen; ProcessServersScreen { anchors.fill: parent } }
    Item { id: host; anchors.fill: parent }
    // A save starts at once: its button goes disabled while it runs.
    SignalSpy { id: saveStarts; signalName: "enabledChanged" }
    SignalSpy { id: saveFailures; signalName: "saveFailed" }

    TestCase {
        id: test
        name: "Activity"
        when: windowShown

        function initTestCase() {
            verify(Rtl.apply(root.Window.window))
        }

        function init() {
            harness.freshDatabase()
        }

        // The sheets live in the window's overlay.
        function windowItem() {
            return root.Window.window.contentItem
        }

        function shoot(name) {
            for (const dark of [false, true]) {
                Theme.dark = dark
                wait(350)
                const done = { saved: false }
                verify(windowItem().grabToImage(result => {
                    done.saved = result.saveToFile(harness.screenshotDir + "/" + name + "-" + (dark ? "dark" : "light") + ".png")
                }))
                tryVerify(() => done.saved, 5000)
            }
            Theme.dark = false
        }

        function sheetPart(name) {
            return Sheets.current ? Tools.findVisible(Sheets.current.contentItem, name) : null
        }

        function openSheet(what) {
            tryVerify(() => sheetPart("saveButton") !== null && sheetPart("saveButton").enabled, 5000, what)
            tryVerify(() => Sheets.current.opened, 5000, what)
        }

        function sheetClosed() {
            tryVerify(() => Sheets.current === null, 5000)
        }

        function visibleTiles(screen, name) {
            return Tools.findAll(screen, n => n.objectName === name && n.visible)
        }

        function test_1_task_add_tick_edit_delete_and_undo() {
            const screen = createTemporaryObject(tasksScreen, host)
            tryVerify(() => Tools.findOne(screen, "tasksEmpty").visible, 5000)
            verify(!Tools.findOne(screen, "tasksCount").visible)
            shoot("tasks-empty")

            mouseClick(Tools.findOne(screen, "tasksEmptyAdd"))
            openSheet("sheet 76")
            compare(sheetPart("sheetHeading").text, "مهمة جديدة")
            tryVerify(() => sheetPart("titleField").input.activeFocus, 5000)
            verify(!sheetPart("deleteButton"))
            compare(sheetPart("dueButton").text, "تحديد تاريخ الاستحقاق")
            compare(sheetPart("reminderField").currentText, "صباح يوم الاستحقاق")

            // Spaces only: no save starts, the sheet stays.
            sheetPart("titleField").text = "   "
            Tools.countFrom(saveStarts, sheetPart("saveButton"))
            mouseClick(sheetPart("saveButton"))
            compare(saveStarts.count, 0, "no save starts")
            verify(sheetPart("saveButton") !== null)
            Tools.settleDatabase(test, harness)
            compare(screen.tasks.count, 0)

            sheetPart("titleField").text = "  تحضير مذكرة الدفاع  "
            Tools.pickByClick(test, sheetPart("priorityField"), 2)
            Tools.pickByKeys(test, sheetPart("reminderField"), 2)
            compare(sheetPart("reminderField").currentText, "قبل يوم")
            sheetPart("notesField").text = "مع المستندات"
            // The picker gives the day at local midnight; the button shows it.
            const picker = Sheets.current.duePicker
            mouseClick(sheetPart("dueButton"))
            Tools.pickDay(test, picker, 2026, 4, 7)
            tryVerify(() => sheetPart("dueButton").text.indexOf("الاستحقاق: ") === 0, 5000)
            verify(sheetPart("dueButton").text.indexOf("٧ مايو") > 0)
            shoot("task-sheet-new")
            mouseClick(sheetPart("saveButton"))
            sheetClosed()
            tryCompare(screen.notes, "currentText", "تمت الإضافة", 5000)
            tryCompare(screen.tasks, "count", 1, 5000)
            const row = screen.tasks.get(0)
            compare(row.title, "تحضير مذكرة الدفاع")
            compare(row.chipLabel, "عالية")
            tryVerify(() => visibleTiles(screen, "taskTile").length === 1, 5000)
            const tile = visibleTiles(screen, "taskTile")[0]
            compare(Tools.findOne(tile, "priorityChipLabel").text, "عالية")
            verify(Tools.findOne(tile, "taskDue").text.indexOf("٧ مايو") >= 0)

            // A second, plain task: no chip, no due line, above nothing done.
            harness.writeTask("", "مراجعة التوكيل")
            tryCompare(screen.tasks, "count", 2, 5000)
            // Undated first among the open tasks.
            compare(screen.tasks.get(0).title, "مراجعة التوكيل")

            // Ticking the first task done strikes it through and moves it below the open one.
            const firstTile = () => visibleTiles(screen, "taskTile").filter(t => Tools.findOne(t, "taskTitle").text === "تحضير مذكرة الدفاع")[0]
            mouseClick(Tools.findOne(firstTile(), "doneCheck"))
            tryVerify(() => screen.tasks.get(1).title === "تحضير مذكرة الدفاع" && screen.tasks.get(1).done, 5000)
            tryVerify(() => Tools.findOne(firstTile(), "taskTitle").font.strikeout, 5000)
            compare(Haptics.lastFeedback, "selectionClick")
            const plainTile = visibleTiles(screen, "taskTile").filter(t => Tools.findOne(t, "taskTitle").text === "مراجعة التوكيل")[0]
            verify(!Tools.findOne(plainTile, "priorityChip").visible)
            verify(!Tools.findOne(plainTile, "taskDue").visible)
            shoot("tasks-list")

            // Editing: the stored values come back; the star and a new title are saved.
            mouseClick(firstTile())
            openSheet("sheet 135")
            compare(sheetPart("sheetHeading").text, "تعديل المهمة")
            compare(sheetPart("titleField").text, "تحضير مذكرة الدفاع")
            compare(sheetPart("priorityField").currentText, "عالية")
            compare(sheetPart("reminderField").currentText, "قبل يوم")
            verify(sheetPart("deleteButton").visible)
            mouseClick(sheetPart("starButton"))
            tryVerify(() => sheetPart("starFilled").scale === 1, 5000)
            sheetPart("titleField").text = "تحضير المذكرة"
            shoot("task-sheet-edit")
            mouseClick(sheetPart("saveButton"))
            sheetClosed()
            tryCompare(screen.notes, "currentText", "تم الحفظ", 5000)
            tryVerify(() => screen.tasks.get(1).title === "تحضير المذكرة" && screen.tasks.get(1).isStarred, 5000)
            compare(Haptics.lastFeedback, "lightImpact")

            // Deleting, with edits typed first: the undo brings back the task as it was opened.
            mouseClick(firstTile() || visibleTiles(screen, "taskTile").filter(t => Tools.findOne(t, "taskTitle").text === "تحضير المذكرة")[0])
            openSheet("sheet 153")
            sheetPart("titleField").text = "لن يحفظ"
            mouseClick(sheetPart("deleteButton"))
            sheetClosed()
            tryCompare(screen.notes, "currentText", "تم حذف المهمة", 5000)
            compare(screen.notes.currentActionText, "تراجع")
            compare(Haptics.lastFeedback, "mediumImpact")
            tryCompare(screen.tasks, "count", 1, 5000)
            mouseClick(screen.notes.actionButton)
            tryCompare(screen.tasks, "count", 2, 5000)
            const back = screen.tasks.get(1)
            compare(back.title, "تحضير المذكرة")
            compare(back.done, true)
            compare(back.isStarred, true)
        }

        // Closing the sheet without saving drops the edits, the star among them.
        function test_2_task_star_then_close_stores_nothing() {
            const id = harness.writeTask("", "قراءة الحكم")
            const screen = createTemporaryObject(tasksScreen, host)
            tryCompare(screen.tasks, "count", 1, 5000)
            TaskSheets.showTaskSheet(screen, { taskId: id })
            openSheet("sheet 175")
            mouseClick(sheetPart("starButton"))
            sheetPart("titleField").text = "غير محفوظ"
            keyClick(Qt.Key_Escape)
            Tools.answerDiscard(test, windowItem(), "تجاهل")
            sheetClosed()
            // A write on the way would have reached the list by now.
            Tools.settleDatabase(test, harness)
            compare(screen.tasks.get(0).title, "قراءة الحكم")
            compare(screen.tasks.get(0).isStarred, false)
            verify(!screen.notes.showing)
        }

        // The calendar hands a day: the new task starts due on it.
        function test_3_task_sheet_with_an_initial_day() {
            const screen = createTemporaryObject(tasksScreen, host)
            tryVerify(() => screen.tasks.hasValue, 5000)
            TaskSheets.showTaskSheet(screen, { initialDue: new Date(2026, 0, 15, 13, 45) })
            openSheet("sheet 191")
            verify(sheetPart("dueButton").text.indexOf("١٥ يناير") > 0)
            sheetPart("titleField").text = "جلسة"
            mouseClick(sheetPart("saveButton"))
            tryCompare(screen.tasks, "count", 1, 5000)
            const due = screen.tasks.get(0).dueAt
            compare(due.getDate(), 15)
            compare(due.getHours(), 0)
            compare(due.getMinutes(), 0)
        }

        function test_4_tasks_query_failure_replaces_the_list() {
            const screen = createTemporaryObject(tasksScreen, host)
            tryVerify(() => screen.tasks.hasValue, 5000)
            harness.breakTable("tasks")
            tryVerify(() => Tools.findOne(screen, "tasksError").visible, 5000)
            verify(Tools.findOne(screen, "tasksError").text.length > 0)

            // A store that fails leaves the sheet open with what was typed, and shows no note.
            TaskSheets.showTaskSheet(screen)
            openSheet("the sheet over a broken table")
            sheetPart("titleField").text = "لن تحفظ"
            Tools.countFrom(saveFailures, Sheets.current.editor)
            mouseClick(sheetPart("saveButton"))
            // The sheet hears of the failure in the same signal.
            tryCompare(saveFailures, "count", 1, 5000)
            tryVerify(() => sheetPart("saveButton").enabled, 5000)
            verify(Sheets.current !== null)
            verify(Sheets.current.opened)
            compare(sheetPart("titleField").text, "لن تحفظ")
            verify(!screen.notes.showing)
            Sheets.current.close()
            sheetClosed()
        }

        function test_5_police_report_add_edit_delete_and_undo() {
            const screen = createTemporaryObject(reportsScreen, host)
            tryVerify(() => Tools.findOne(screen, "reportsEmpty").visible, 5000)
            compare(screen.title, "المحاضر")
            shoot("police-reports-empty")

            mouseClick(Tools.findOne(screen, "addReportFab"))
            openSheet("sheet 217")
            compare(sheetPart("sheetHeading").text, "محضر جديد")
            compare(sheetPart("typeField").currentText, "جنح")
            compare(sheetPart("roleField").currentText, "شاكي")
            compare(sheetPart("statusField").currentText, "قيد التحقيق")
            compare(sheetPart("reportDateButton").text, "تاريخ المحضر")
            compare(sheetPart("filingDateButton").text, "تاريخ الحفظ")
            sheetPart("nameField").text = "  سامح فؤاد "
            sheetPart("reportNumberField").text = "123"
            sheetPart("yearField").text = "   "
            shoot("police-report-sheet-new")
            mouseClick(sheetPart("saveButton"))
            sheetClosed()
            tryCompare(screen.notes, "currentText", "تمت الإضافة", 5000)
            tryCompare(screen.reports, "count", 1, 5000)
            compare(screen.reports.get(0).title, "محضر ١٢٣ — سامح فؤاد")
            compare(screen.reports.get(0).subtitle, "جنح • شاكي • قيد التحقيق")
            tryVerify(() => visibleTiles(screen, "reportTile").length === 1, 5000)
            verify(!Tools.findOne(visibleTiles(screen, "reportTile")[0], "reportDate").visible)

            // Edit: the kind and a report date.
            mouseClick(visibleTiles(screen, "reportTile")[0])
            openSheet("sheet 239")
            compare(sheetPart("sheetHeading").text, "تعديل المحضر")
            compare(sheetPart("nameField").text, "سامح فؤاد")
            compare(sheetPart("yearField").text, "")
            Tools.pickByKeys(test, sheetPart("typeField"), 0)
            Tools.pickByClick(test, sheetPart("statusField"), 2)
            const picker = Sheets.current.reportPicker
            mouseClick(sheetPart("reportDateButton"))
            Tools.pickDay(test, picker, 2024, 4, 7)
            tryVerify(() => sheetPart("reportDateButton").text.indexOf("المحضر: ") === 0, 5000)
            shoot("police-report-sheet-edit")
            mouseClick(sheetPart("saveButton"))
            sheetClosed()
            tryCompare(screen.notes, "currentText", "تم الحفظ", 5000)
            tryVerify(() => screen.reports.get(0).subtitle === "إداري • شاكي • تظلم", 5000)
            tryVerify(() => Tools.findOne(visibleTiles(screen, "reportTile")[0], "reportDate").visible, 5000)
            verify(Tools.findOne(visibleTiles(screen, "reportTile")[0], "reportDate").text.indexOf("٧ مايو") >= 0)
            shoot("police-reports-list")

            mouseClick(visibleTiles(screen, "reportTile")[0])
            openSheet("sheet 261")
            sheetPart("nameField").text = "لن يحفظ"
            mouseClick(sheetPart("deleteButton"))
            sheetClosed()
            tryCompare(screen.notes, "currentText", "تم حذف المحضر", 5000)
            tryCompare(screen.reports, "count", 0, 5000)
            mouseClick(screen.notes.actionButton)
            tryCompare(screen.reports, "count", 1, 5000)
            compare(screen.reports.get(0).title, "محضر ١٢٣ — سامح فؤاد")
            compare(screen.reports.get(0).subtitle, "إداري • شاكي • تظلم")
        }

        function test_6_process_server_add_edit_delete_and_undo() {
            const screen = createTemporaryObject(serversScreen, host)
            tryVerify(() => Tools.findOne(screen, "serversEmpty").visible, 5000)
            compare(screen.title, "المحضرون")
            shoot("process-servers-empty")

            mouseClick(Tools.findOne(screen, "addServerFab"))
            openSheet("sheet 280")
            compare(sheetPart("sheetHeading").text, "محضر جديد")
            compare(sheetPart("courtField").currentText, "غير محدد")
            compare(sheetPart("deliveryButton").text, "تاريخ التسليم")
            sheetPart("nameField").text = "  مُنير سالم "
            Tools.pickByClick(test, sheetPart("courtField"), 3)
            sheetPart("areaField").text = "الدقي"
            sheetPart("documentTypeField").text = "صحيفة دعوى"
            shoot("process-server-sheet-new")
            mouseClick(sheetPart("saveButton"))
            sheetClosed()
            tryCompare(screen.notes, "currentText", "تمت الإضافة", 5000)
            tryCompare(screen.servers, "count", 1, 5000)
            compare(screen.servers.get(0).name, "مُنير سالم")
            compare(screen.servers.get(0).initial, "مُ")
            compare(screen.servers.get(0).subtitle, "محكمة استئناف • الدقي • صحيفة دعوى")
            tryVerify(() => visibleTiles(screen, "serverTile").length === 1, 5000)
            compare(Tools.findOne(visibleTiles(screen, "serverTile")[0], "serverInitial").text, "مُ")

            // A second entry with a Latin name sorts before the Arabic one.
            mouseClick(Tools.findOne(screen, "addServerFab"))
            openSheet("sheet 301")
            sheetPart("nameField").text = "Zaki"
            mouseClick(sheetPart("saveButton"))
            sheetClosed()
            tryCompare(screen.servers, "count", 2, 5000)
            compare(screen.servers.get(0).name, "Zaki")
            compare(screen.servers.get(0).subtitle, "")
            shoot("process-servers-list")

            // "غير محدد" clears the court.
            const munir = () => visibleTiles(screen, "serverTile").filter(t => Tools.findOne(t, "serverInitial").text === "مُ")[0]
            tryVerify(() => munir() !== undefined, 5000)
            mouseClick(munir())
            openSheet("sheet 314")
            compare(sheetPart("sheetHeading").text, "تعديل المحضر")
            compare(sheetPart("courtField").currentText, "محكمة استئناف")
            Tools.pickByKeys(test, sheetPart("courtField"), 0)
            shoot("process-server-sheet-edit")
            mouseClick(sheetPart("saveButton"))
            sheetClosed()
            tryCompare(screen.notes, "currentText", "تم الحفظ", 5000)
            tryVerify(() => screen.servers.get(1).subtitle === "الدقي • صحيفة دعوى", 5000)

            mouseClick(munir())
            openSheet("sheet 325")
            sheetPart("areaField").text = "لن يحفظ"
            mouseClick(sheetPart("deleteButton"))
            sheetClosed()
            tryCompare(screen.notes, "currentText", "تم حذف المحضر", 5000)
            tryCompare(screen.servers, "count", 1, 5000)
            mouseClick(screen.notes.actionButton)
            tryCompare(screen.servers, "count", 2, 5000)
            compare(screen.servers.get(1).subtitle, "الدقي • صحيفة دعوى")
        }

        // With edits, the task, police report and process server sheets ask before Escape or a
        // click on the dimmed page drops them; without, they close at once.
        function test_9_sheets_ask_before_dropping_edits_data() {
            return [
                { tag: "task", screen: tasksScreen, button: "tasksEmptyAdd", field: "titleField" },
                { tag: "police report", screen: reportsScreen, button: "addReportFab", field: "nameField" },
                { tag: "process server", screen: serversScreen, button: "addServerFab", field: "nameField" },
            ]
        }
        function test_9_sheets_ask_before_dropping_edits(data) {
            const content = windowItem()
            const screen = createTemporaryObject(data.screen, host)
            tryVerify(() => Tools.findOne(screen, data.button) !== null && Tools.findOne(screen, data.button).visible, 5000)
            mouseClick(Tools.findOne(screen, data.button))
            openSheet(data.tag)
            mouseClick(root, root.width / 2, 20)
            sheetClosed()

            mouseClick(Tools.findOne(screen, data.button))
            openSheet(data.tag)
            const field = sheetPart(data.field)
            mouseClick(field)
            keyClick("a")
            verify(field.text.length > 0)
            const typed = field.text
            keyClick(Qt.Key_Escape)
            Tools.answerDiscard(test, content, "متابعة التعديل")
            verify(Sheets.current !== null && Sheets.current.opened)
            compare(sheetPart(data.field).text, typed)
            mouseClick(root, root.width / 2, 20)
            Tools.answerDiscard(test, content, "تجاهل")
            sheetClosed()
        }
    }
}
