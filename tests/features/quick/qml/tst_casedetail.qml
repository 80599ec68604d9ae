import QtQuick
import QtTest
import Bervasto.Ui
import Bervasto.Navigation
import Bervasto.Cases
import Bervasto.Sessions
import "../../../support/qml/Tools.js" as Tools

// The case detail screen with its sessions, expenses and payments sections, driven through their
// sheets and dialogs; each test starts on an empty database of its own.
Item {
    id: root
    width: 412
    height: 860

    Component { id: detailScreen; CaseDetailScreen { anchors.fill: parent } }
    Component { id: editScreen; CaseEditScreen { anchors.fill: parent } }
    Component { id: casesList; CasesList {} }
    Item { id: host; anchors.fill: parent }
    // A save starts at once: its button goes disabled while it runs.
    SignalSpy { id: saveStarts; signalName: "enabledChanged" }

    TestCase {
        id: test
        name: "CaseDetail"
        when: windowShown

        function initTestCase() {
            verify(Rtl.apply(root.Window.window))
        }

        function init() {
            Theme.dark = false
            harness.freshDatabase()
        }

        function cleanup() {
            Router.go("/")
        }

        function overlay() {
            return root.Window.window.contentItem
        }

        function shown(name) {
            return Tools.findAll(overlay(), n => n.objectName === name && n.visible)[0]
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

        // Stores a case through its editor; gives its id.
        function addCase(values) {
            const editor = createTemporaryObject(editScreen, host, { recordId: "" })
            tryVerify(() => editor.editor.loaded, 5000)
            for (const key in values)
                editor.editor.form[key] = values[key]
            mouseClick(Tools.findOne(editor, "saveButton"))
            tryCompare(editor.notes, "currentText", "تمت الإضافة", 5000)
            editor.destroy()
            const list = createTemporaryObject(casesList, host)
            tryVerify(() => list.count === 1, 5000)
            const id = list.get(0).caseId
            list.destroy()
            return id
        }

        function openDetail(id) {
            const screen = createTemporaryObject(detailScreen, host, { recordId: id })
            verify(screen)
            tryCompare(screen.detail, "state", CaseDetail.Case, 5000)
            return screen
        }

        function rows(screen, name) {
            return Tools.findAll(screen, n => n.objectName === name && n.visible)
        }

        // Opens a sheet by its button and waits until its field shows.
        function openSheet(button, field) {
            mouseClick(button)
            tryVerify(() => shown(field) !== undefined, 5000)
            // Until its enter transition ends the sheet is not `opened`: a slow frame can stretch it.
            tryVerify(() => Sheets.current !== null && Sheets.current.opened, 5000)
            return shown(field)
        }

        // A part of the open sheet (the screen beneath has parts of the same names).
        function sheetPart(name) {
            return Sheets.current ? Tools.findVisible(Sheets.current.contentItem, name) : null
        }

        function saveSheet() {
            const save = sheetPart("saveButton")
            verify(save)
            mouseClick(save)
        }

        function test_1_header_and_details() {
            const id = addCase({ caseNumber: "45", year: "2019", fileNumber: "F 7", opponentName: "خالد" })
            const screen = openDetail(id)
            compare(Tools.findOne(screen, "heroTitle").text, "دعوى ٤٥ لسنة ٢٠١٩")
            const values = Tools.findAll(screen, n => n.objectName === "heroValue" && n.visible).map(n => n.text)
            compare(values, ["—", "خالد"])
            compare(rows(screen, "detailField").length, 2)
            tryVerify(() => Tools.findOne(screen, "sessionsEmpty").visible, 5000)
            tryVerify(() => Tools.findOne(screen, "expensesEmpty").visible, 5000)
            tryVerify(() => Tools.findOne(screen, "paymentsEmpty").visible, 5000)
            compare(Tools.findOne(screen, "feeText").text, "—")
            compare(Tools.findOne(screen, "collectedText").text, "٠ ج.م")
            verify(!Tools.findOne(screen, "remainingText").visible)
            shoot(screen, "case-detail-empty")

            // The star follows the stored case.
            const star = Tools.findOne(screen, "starButton")
            compare(star.contentItem.font.family, Theme.iconFamily)
            mouseClick(star)
            tryVerify(() => screen.detail.starred, 5000)
            // The symbols' filled form, not another font's star.
            compare(star.contentItem.font.family, "Material Symbols Outlined Filled")
            compare(star.contentItem.text, "star")
        }

        function test_2_session_sheet_with_a_custom_reminder() {
            const id = addCase({ caseNumber: "9" })
            const screen = openDetail(id)
            const purpose = openSheet(Tools.findOne(screen, "addSessionButton"), "sessionPurposeField")
            purpose.text = "مرافعة"
            const lead = shown("sessionLeadField")
            compare(lead.currentText, "قبل يوم")
            shoot(overlay(), "session-sheet-new")
            // "مخصص…" opens the dialog and leaves the lead as it was.
            Tools.pickByClick(test, lead, lead.count - 1)
            tryVerify(() => shown("customLeadValue") !== undefined, 5000)
            compare(lead.currentText, "قبل يوم")
            shown("customLeadValue").text = "2"
            Tools.pickByKeys(test, shown("customLeadUnit"), 1)
            shoot(overlay(), "session-custom-reminder")
            mouseClick(Tools.findAll(overlay(), n => n.text === "تم" && n.visible)[0])
            tryCompare(lead, "currentText", "قبل ٢ ساعتين", 5000)
            tryVerify(() => shown("customLeadValue") === undefined, 5000)
            saveSheet()
            tryVerify(() => rows(screen, "sessionRow").length === 1, 5000)
            tryVerify(() => shown("sessionPurposeField") === undefined, 5000)
            compare(rows(screen, "sessionRow")[0].supportingText, "لم تُسجَّل")
            // The decision line in the small body style.
            compare(Tools.findOne(rows(screen, "sessionRow")[0], "listItemSupporting").font.pixelSize, Theme.bodySmall.pixelSize)

            // The stored custom lead opens as the extra choice.
            openSheet(rows(screen, "sessionRow")[0], "sessionPurposeField")
            compare(shown("sessionPurposeField").text, "مرافعة")
            compare(shown("sessionLeadField").currentText, "قبل ٢ ساعتين")
            compare(sheetPart("sheetHeading").text, "تعديل الجلسة")
            shoot(overlay(), "session-sheet-existing")
            mouseClick(sheetPart("deleteButton"))
            tryVerify(() => rows(screen, "sessionRow").length === 0, 5000)
            tryVerify(() => Tools.findOne(screen, "sessionsEmpty").visible, 5000)
        }

        function test_3_amounts_in_arabic_digits_say_why_they_are_refused() {
            const id = addCase({ caseNumber: "31" })
            const screen = openDetail(id)
            for (const sheet of [{ button: "addExpenseButton", field: "expenseAmountField", row: "expenseRow" },
                                 { button: "addPaymentButton", field: "paymentAmountField", row: "paymentRow" }]) {
                const amount = openSheet(Tools.findOne(screen, sheet.button), sheet.field)
                // As an Arabic keyboard types it (the test's keys are Latin only).
                amount.text = "٣٥٠"
                compare(amount.errorText, "اكتب المبلغ بالأرقام 0 إلى 9، مثل 350", sheet.field)
                verify(Tools.findAll(amount, n => n.text === amount.errorText && n.visible).length > 0, sheet.field)
                saveSheet()
                wait(200)
                verify(shown(sheet.field) !== undefined, sheet.field)
                compare(rows(screen, sheet.row).length, 0, sheet.field)
                amount.text = "350"
                compare(amount.errorText, "", sheet.field)
                saveSheet()
                tryVerify(() => rows(screen, sheet.row).length === 1, 5000)
                tryVerify(() => shown(sheet.field) === undefined, 5000)
            }
        }

        function test_3_expenses_and_their_total() {
            const id = addCase({ caseNumber: "12" })
            const screen = openDetail(id)
            let amount = openSheet(Tools.findOne(screen, "addExpenseButton"), "expenseAmountField")
            // Not an amount: nothing is stored and the sheet stays.
            amount.text = "inf"
            Tools.countFrom(saveStarts, sheetPart("saveButton"))
            saveSheet()
            compare(saveStarts.count, 0, "no save starts")
            verify(shown("expenseAmountField") !== undefined)
            Tools.settleDatabase(test, harness)
            compare(rows(screen, "expenseRow").length, 0)
            amount.text = "100"
            shoot(overlay(), "expense-sheet")
            saveSheet()
            tryVerify(() => rows(screen, "expenseRow").length === 1, 5000)
            tryVerify(() => shown("expenseAmountField") === undefined, 5000)
            amount = openSheet(Tools.findOne(screen, "addExpenseButton"), "expenseAmountField")
            amount.text = " 50.5 "
            Tools.pickByKeys(test, shown("expenseCategoryField"), 0)
            shown("expenseDescriptionField").text = "رسوم قيد الدعوى وأتعاب الخبير المنتدب ومصاريف الانتقال إلى مقر المحكمة والعودة منها"
            saveSheet()
            tryVerify(() => rows(screen, "expenseRow").length === 2, 5000)
            tryCompare(Tools.findOne(screen, "expensesTotal"), "text", "١٥٠.٥٠ ج.م", 5000)
            const labels = rows(screen, "expenseRow").map(r => r.headline).sort()
            compare(labels, ["أخرى", "رسوم قضائية"].sort())
            // The amount in the large body style; the description on one line in the small one.
            for (const row of rows(screen, "expenseRow")) {
                compare(Tools.findOne(row, "listItemTrailing").font.pixelSize, Theme.bodyLarge.pixelSize)
                const description = Tools.findOne(row, "listItemSupporting")
                compare(description.font.pixelSize, Theme.bodySmall.pixelSize)
                if (description.visible)
                    compare(description.lineCount, 1)
            }
        }

        function test_4_fee_payments_and_remaining() {
            const id = addCase({ caseNumber: "3" })
            const screen = openDetail(id)
            mouseClick(Tools.findOne(screen, "editFeeButton"))
            tryVerify(() => shown("feeAmountField") !== undefined, 5000)
            compare(shown("feeAmountField").text, "")
            shown("feeAmountField").text = "1000"
            shoot(overlay(), "fee-dialog")
            mouseClick(Tools.findAll(overlay(), n => n.objectName === "dialogAcceptFilled" && n.visible)[0]
                       || Tools.findAll(overlay(), n => n.text === "حفظ" && n.visible)[0])
            tryCompare(Tools.findOne(screen, "feeText"), "text", "١٠٠٠ ج.م", 5000)
            tryVerify(() => shown("feeAmountField") === undefined, 5000)
            const remaining = Tools.findOne(screen, "remainingText")
            tryCompare(remaining, "text", "١٠٠٠ ج.م", 5000)
            compare(remaining.color, Theme.error)

            for (const text of ["400", "600"]) {
                const amount = openSheet(Tools.findOne(screen, "addPaymentButton"), "paymentAmountField")
                amount.text = text
                if (text === "400")
                    shoot(overlay(), "payment-sheet")
                saveSheet()
                tryVerify(() => shown("paymentAmountField") === undefined, 5000)
            }
            tryVerify(() => rows(screen, "paymentRow").length === 2, 5000)
            for (const row of rows(screen, "paymentRow"))
                compare(Tools.findOne(row, "listItemSupporting").font.pixelSize, Theme.bodySmall.pixelSize)
            tryCompare(Tools.findOne(screen, "collectedText"), "text", "١٠٠٠ ج.م", 5000)
            tryCompare(remaining, "text", "٠ ج.م", 5000)
            compare(remaining.color, Theme.primary)
            shoot(screen, "case-detail-filled")

            // An empty text clears the fee: no remaining line.
            mouseClick(Tools.findOne(screen, "editFeeButton"))
            tryVerify(() => shown("feeAmountField") !== undefined, 5000)
            compare(shown("feeAmountField").text, "1000")
            shown("feeAmountField").text = ""
            mouseClick(Tools.findAll(overlay(), n => n.objectName === "dialogAcceptFilled" && n.visible)[0]
                       || Tools.findAll(overlay(), n => n.text === "حفظ" && n.visible)[0])
            tryCompare(Tools.findOne(screen, "feeText"), "text", "—", 5000)
            tryVerify(() => !remaining.visible, 5000)
        }

        function test_5_delete_asks_and_leaves() {
            const id = addCase({ caseNumber: "77" })
            const screen = openDetail(id)
            tryVerify(() => Tools.findOne(screen, "paymentsEmpty").visible, 5000)
            mouseClick(Tools.findOne(screen, "deleteButton"))
            tryVerify(() => screen.deleteDialog.opened, 5000)
            compare(screen.deleteDialog.text, "لا يمكن التراجع عن هذا الإجراء.")
            shoot(overlay(), "case-delete-dialog")
            // "إلغاء" keeps the case.
            mouseClick(Tools.findAll(overlay(), n => n.text === "إلغاء" && n.visible)[0])
            tryVerify(() => !screen.deleteDialog.visible, 5000)
            compare(screen.detail.state, CaseDetail.Case)

            // Linked rows are counted, and stay stored.
            harness.writeSession("", id, new Date(2026, 2, 10, 9, 0), "")
            harness.writeSession("", id, new Date(2026, 2, 11, 9, 0), "")
            tryVerify(() => rows(screen, "sessionRow").length === 2, 5000)
            mouseClick(Tools.findOne(screen, "deleteButton"))
            tryVerify(() => screen.deleteDialog.opened, 5000)
            compare(screen.deleteDialog.text,
                    "للدعوى ٢ عنصر مرتبط (جلسات ومصاريف وأتعاب ومستندات) ستبقى محفوظة. لا يمكن التراجع عن هذا الإجراء.")
            mouseClick(Tools.findAll(overlay(), n => n.objectName === "dialogAcceptFilled" && n.visible)[0])
            tryCompare(screen.notes, "currentText", "تم حذف الدعوى", 5000)
            compare(Router.location, "/cases")
            const list = createTemporaryObject(casesList, host)
            tryVerify(() => list.hasValue, 5000)
            // The list may first show the value it held before the delete's re-run arrives.
            tryCompare(list, "count", 0, 5000)
        }

        function test_6_unknown_id_shows_no_items() {
            const screen = createTemporaryObject(detailScreen, host, { recordId: "no-such-case" })
            tryCompare(screen.detail, "state", CaseDetail.Missing, 5000)
            compare(Tools.findOne(screen, "detailMessage").text, "لا توجد عناصر")
            mouseClick(Tools.findOne(screen, "starButton")) // nothing to star
            compare(screen.detail.state, CaseDetail.Missing)
        }

        // The case's sheets store without a note or haptic, and closing the window with edits in
        // one asks first; "متابعة التعديل" keeps the window and the sheet with what was typed.
        function test_7_case_sheets_save_quietly_and_ask_before_the_window_closes() {
            const id = addCase({ caseNumber: "5" })
            const screen = openDetail(id)
            const window = root.Window.window
            const sheets = [
                { button: "addSessionButton", field: "sessionPurposeField", text: "مرافعة", row: "sessionRow" },
                { button: "addExpenseButton", field: "expenseAmountField", text: "20", row: "expenseRow" },
                { button: "addPaymentButton", field: "paymentAmountField", text: "30", row: "paymentRow" },
            ]
            for (const sheet of sheets) {
                const field = openSheet(Tools.findOne(screen, sheet.button), sheet.field)
                field.text = sheet.text
                const haptics = Haptics.count
                window.close()
                verify(window.visible, sheet.field)
                verify(Sheets.current.discardOpen, sheet.field)
                const dialog = Tools.findAll(window.contentItem, n => n.title === "تجاهل التغييرات؟")[0]
                tryVerify(() => dialog.visible)
                Tools.answerDiscard(test, window.contentItem, "متابعة التعديل")
                tryVerify(() => !Sheets.current.discardOpen)
                tryVerify(() => !dialog.visible)
                verify(window.visible)
                compare(sheetPart(sheet.field).text, sheet.text)

                saveSheet()
                tryVerify(() => rows(screen, sheet.row).length === 1, 5000, sheet.row)
                tryVerify(() => Sheets.current === null, 5000)
                verify(!screen.notes.showing, sheet.field)
                compare(Haptics.count, haptics, sheet.field)
            }
        }

        // A session that is gone by the time its sheet would show shows no sheet.
        function test_8_a_gone_session_shows_no_sheet() {
            const id = addCase({ caseNumber: "6" })
            const screen = openDetail(id)
            const done = { settled: false }
            SessionSheets.showSessionSheet(screen, id, "no-such-session").then(() => { done.settled = true })
            tryVerify(() => done.settled, 5000)
            tryVerify(() => Sheets.current === null, 5000)
            verify(shown("sessionPurposeField") === undefined)
        }

        // With edits, a case's sheets ask before Escape or a click on the dimmed page drops them;
        // without, they close at once. "متابعة التعديل" keeps what was typed, "تجاهل" closes the
        // sheet and stores nothing.
        function test_9_sheets_ask_before_dropping_edits_data() {
            return [
                { tag: "session note", button: "addSessionButton", field: "sessionNotesField", row: "sessionRow" },
                { tag: "expense", button: "addExpenseButton", field: "expenseAmountField", row: "expenseRow" },
                { tag: "payment", button: "addPaymentButton", field: "paymentAmountField", row: "paymentRow" },
            ]
        }
        function test_9_sheets_ask_before_dropping_edits(data) {
            const content = overlay()
            const screen = openDetail(addCase({ caseNumber: "31" }))
            openSheet(Tools.findOne(screen, data.button), data.field)
            keyClick(Qt.Key_Escape)
            tryVerify(() => Sheets.current === null, 5000, "no edits: Escape closes at once")

            const field = openSheet(Tools.findOne(screen, data.button), data.field)
            mouseClick(field)
            for (const key of ["1", "2"])
                keyClick(key)
            compare(field.text, "12")
            mouseClick(root, root.width / 2, 20)
            Tools.answerDiscard(test, content, "متابعة التعديل")
            verify(Sheets.current !== null && Sheets.current.opened)
            compare(sheetPart(data.field).text, "12")
            keyClick(Qt.Key_Escape)
            Tools.answerDiscard(test, content, "تجاهل")
            tryVerify(() => Sheets.current === null, 5000)
            // A write on the way would have reached the list by now.
            Tools.settleDatabase(test, harness)
            compare(rows(screen, data.row).length, 0)
        }

        // The fee dialog asks too once its text changed; Enter stores and closes it.
        function test_10_fee_dialog_asks_before_dropping_a_changed_fee() {
            const content = overlay()
            const screen = openDetail(addCase({ caseNumber: "32" }))
            const dialog = Tools.findOne(screen, "casePaymentsSection").feeDialog
            mouseClick(Tools.findOne(screen, "editFeeButton"))
            tryVerify(() => dialog.opened, 5000)
            keyClick(Qt.Key_Escape)
            tryVerify(() => !dialog.visible, 5000)

            mouseClick(Tools.findOne(screen, "editFeeButton"))
            tryVerify(() => dialog.opened, 5000)
            tryVerify(() => dialog.field.input.activeFocus, 5000)
            keyClick("7")
            keyClick(Qt.Key_Escape)
            Tools.answerDiscard(test, content, "متابعة التعديل")
            verify(dialog.opened)
            compare(dialog.field.text, "7")
            mouseClick(root, root.width / 2, 20)
            Tools.answerDiscard(test, content, "تجاهل")
            tryVerify(() => !dialog.visible, 5000)
            compare(Tools.findOne(screen, "feeText").text, "—")

            mouseClick(Tools.findOne(screen, "editFeeButton"))
            tryVerify(() => dialog.opened, 5000)
            tryVerify(() => dialog.field.input.activeFocus, 5000)
            for (const key of ["5", "0", "0"])
                keyClick(key)
            keyClick(Qt.Key_Return)
            tryVerify(() => !dialog.visible, 5000)
            tryCompare(Tools.findOne(screen, "feeText"), "text", "٥٠٠ ج.م", 5000)
        }

        // Writes `count` sessions of the case a day apart, from 1 January 2020 at 09:00; gives their
        // ids, the earliest first (the section lists it last).
        function writeSessions(caseId, count) {
            const ids = []
            for (let i = 0; i < count; ++i)
                ids.push(harness.writeSession("", caseId, new Date(2020, 0, 1 + i, 9, 0), "جلسة " + i))
            Tools.settleDatabase(test, harness)
            return ids
        }

        function sessionRowsMade(screen) {
            return Tools.findAll(Tools.findOne(screen, "caseSessionsSection"), n => n.objectName === "sessionRow").length
        }

        // Whether `item` shows whole inside the page's view.
        function inView(page, item) {
            const top = item.mapToItem(page, 0, 0).y
            return item.visible && top >= 0 && top + item.height <= page.height
        }

        // A case of 400 sessions makes rows only for the part of the page in view, also while the
        // page scrolls down to the last one (the page still as tall as all of them); that row,
        // reached by scrolling, opens its own session.
        function test_12_a_long_list_makes_only_the_rows_in_view() {
            const id = addCase({ caseNumber: "400" })
            const ids = writeSessions(id, 400)
            const screen = openDetail(id)
            const section = Tools.findOne(screen, "caseSessionsSection")
            const page = Tools.findOne(screen, "detailBody")
            tryCompare(section.sessions, "count", 400, 10000)
            tryVerify(() => rows(screen, "sessionRow").length > 0, 5000)
            const rowHeight = rows(screen, "sessionRow")[0].height
            // The rows that fit in the view, and one cut at each edge.
            const inPage = Math.ceil(page.height / rowHeight) + 2
            verify(sessionRowsMade(screen) <= inPage, sessionRowsMade(screen) + " rows made for " + inPage + " in view")
            verify(page.contentHeight > 400 * rowHeight, "the page holds every row: " + page.contentHeight)
            // The wheel over a row scrolls the page, as over any other part of it.
            const row = rows(screen, "sessionRow").find(r => inView(page, r))
            verify(row, "a row shows")
            mouseWheel(row, row.width / 2, row.height / 2, 0, -120)
            tryVerify(() => page.contentY > 0, 5000, "the page scrolls under the wheel")

            // Down a view at a time, as the scroll bar's track takes it: the rows in view are made
            // or taken back from those that left it, which wait hidden for the next step.
            let last = null
            for (let step = 0; step < 1000 && !last; ++step) {
                page.contentY = Math.min(page.contentHeight - page.height, page.contentY + page.height * 0.9)
                waitForRendering(page)
                const shown = rows(screen, "sessionRow").length
                verify(shown <= inPage, shown + " rows shown at " + page.contentY)
                verify(sessionRowsMade(screen) <= 2 * inPage, sessionRowsMade(screen) + " rows made at " + page.contentY)
                last = rows(screen, "sessionRow").find(r => r.sessionId === ids[0] && inView(page, r)) || null
                if (!last && page.atYEnd)
                    break
            }
            verify(last, "the earliest session shows at the list's end")
            compare(last.headline.indexOf(Formats.mediumDate(new Date(2020, 0, 1, 9, 0))), 0)
            openSheet(last, "sessionPurposeField")
            compare(shown("sessionPurposeField").text, "جلسة 0")
            keyClick(Qt.Key_Escape)
            tryVerify(() => Sheets.current === null, 5000)
        }

        // Tab from the last row in view goes to the next row, which the page scrolls into view.
        function test_13_tab_through_a_long_list_scrolls_the_page() {
            const id = addCase({ caseNumber: "120" })
            writeSessions(id, 120)
            const screen = openDetail(id)
            const page = Tools.findOne(screen, "detailBody")
            const section = Tools.findOne(screen, "caseSessionsSection")
            tryCompare(section.sessions, "count", 120, 10000)
            tryVerify(() => rows(screen, "sessionRow").some(r => inView(page, r)), 5000)
            const lowest = () => rows(screen, "sessionRow").filter(r => inView(page, r))
                .sort((a, b) => b.mapToItem(page, 0, 0).y - a.mapToItem(page, 0, 0).y)[0]
            const start = lowest()
            start.forceActiveFocus(Qt.TabFocusReason)
            for (let i = 0; i < 20; ++i) {
                const before = Tools.findAll(section, n => n.objectName === "sessionRow" && n.activeFocus)[0]
                verify(before, "a row has the focus before Tab " + i)
                const date = before.date
                keyClick(Qt.Key_Tab)
                const focused = () => Tools.findAll(section, n => n.objectName === "sessionRow" && n.activeFocus)[0]
                tryVerify(() => focused() !== undefined && focused().date < date, 5000, "Tab " + i + " moves down the list")
                tryVerify(() => inView(page, focused()), 5000, "the row of Tab " + i + " shows")
            }
            verify(page.contentY > 0, "the page scrolled")
            verify(rows(screen, "sessionRow").length <= Math.ceil(page.height / start.height) + 2)

            // Shift+Tab from the highest row in view goes back up, the page following.
            const highest = rows(screen, "sessionRow").filter(r => inView(page, r))
                .sort((a, b) => a.mapToItem(page, 0, 0).y - b.mapToItem(page, 0, 0).y)[0]
            highest.forceActiveFocus(Qt.BacktabFocusReason)
            const scrolled = page.contentY
            for (let i = 0; i < 5; ++i) {
                const before = Tools.findAll(section, n => n.objectName === "sessionRow" && n.activeFocus)[0]
                const date = before.date
                keyClick(Qt.Key_Backtab)
                const focused = () => Tools.findAll(section, n => n.objectName === "sessionRow" && n.activeFocus)[0]
                tryVerify(() => focused() !== undefined && focused().date > date, 5000, "Shift+Tab " + i + " moves up the list")
                tryVerify(() => inView(page, focused()), 5000, "the row of Shift+Tab " + i + " shows")
            }
            verify(page.contentY < scrolled, "the page scrolled back up")
        }

        // Expenses with and without a description are rows of two heights. Scrolled down to the
        // total, the rows in view follow each other without a gap or an overlap, and the last one
        // ends where the list does, above the total.
        function test_14_rows_of_two_heights_keep_their_places() {
            const id = addCase({ caseNumber: "150" })
            for (let i = 0; i < 150; ++i)
                harness.writeExpense(id, 10 + i, i % 3 ? "" : "رسوم " + i)
            Tools.settleDatabase(test, harness)
            const screen = openDetail(id)
            const section = Tools.findOne(screen, "caseExpensesSection")
            const page = Tools.findOne(screen, "detailBody")
            tryCompare(section.expenses, "count", 150, 10000)
            const total = Tools.findOne(screen, "expensesTotal")
            tryCompare(total, "text", "١٢٦٧٥ ج.م", 5000)
            const list = Tools.findOne(section, "pageListView").parent
            const pageY = item => item.mapToItem(page.contentItem, 0, 0).y
            const shown = () => rows(screen, "expenseRow").filter(r => inView(page, r)).sort((a, b) => pageY(a) - pageY(b))
            for (let step = 0; step < 200 && !inView(page, total); ++step) {
                page.contentY = Math.min(page.contentHeight - page.height, page.contentY + page.height * 0.9)
                waitForRendering(page)
                const inOrder = shown()
                for (let i = 1; i < inOrder.length; ++i)
                    fuzzyCompare(pageY(inOrder[i]), pageY(inOrder[i - 1]) + inOrder[i - 1].height + 4, 1)
            }
            verify(inView(page, total), "the total shows")
            const lastRow = shown().pop()
            fuzzyCompare(pageY(lastRow) + lastRow.height, pageY(list) + list.height, 1)
            verify(pageY(list) + list.height < pageY(total), "the list ends above the total")
        }

        // A store that fails leaves the sheet open with what was typed and says so over it.
        function test_11_a_failed_save_keeps_the_sheet_and_says_so() {
            const screen = openDetail(addCase({ caseNumber: "33" }))
            const purpose = openSheet(Tools.findOne(screen, "addSessionButton"), "sessionPurposeField")
            purpose.text = "مرافعة"
            harness.breakTable("sessions")
            saveSheet()
            const sheet = Sheets.current
            tryCompare(sheet.messenger, "currentText", "تعذّر الحفظ", 5000)
            verify(sheet.opened)
            compare(sheetPart("sessionPurposeField").text, "مرافعة")
            verify(sheetPart("saveButton").enabled, "another try is possible")
            shoot(overlay(), "session-sheet-save-failed")
        }
    }
}
