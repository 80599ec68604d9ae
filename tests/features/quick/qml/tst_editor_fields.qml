import QtQuick
import QtTest
import Bervasto.Ui
import Bervasto.Navigation
import Bervasto.Cases
import Bervasto.Clients
import Bervasto.Companies
import Bervasto.Expenses
import Bervasto.Payments
import Bervasto.PoliceReports
import Bervasto.PowersOfAttorney
import Bervasto.ProcessServers
import Bervasto.Sessions
import Bervasto.Tasks
import "../../../support/qml/Tools.js" as Tools

// Every field of every record editor, filled as a user fills it (keys into the text fields, clicks
// on the drop-downs, the date and time pickers and the buttons), saved by the save button and read
// back from the stored row: an edit that does not reach its column fails with the field's name.
// Each table row is one field: the control's name, what is put in, and the column it must reach.
Item {
    id: root
    width: 412
    height: 860

    Component { id: caseScreen; CaseEditScreen { anchors.fill: parent } }
    Component { id: clientScreen; ClientEditScreen { anchors.fill: parent } }
    Component { id: poasSection; ClientPoasSection { width: root.width } }
    Component { id: papersSection; CompanyDocsSection { width: root.width } }
    Item { id: host; anchors.fill: parent }

    TestCase {
        id: test
        name: "EditorFields"
        when: windowShown

        // The stored names of the enums, in their declared order (what a drop-down's value counts).
        readonly property var enumNames: ({
            court: ["partial", "firstInstance", "appeal", "cassation", "stateCouncil", "family", "economic"],
            caseType: ["civilFull", "civilFullGov", "civilPartial", "civilPartialGov", "civilAppealed", "rentals",
                       "misdemeanors", "misdemeanorsAppealed", "urgent", "execution", "executionDisputes",
                       "signatureAuth", "commercial", "personalStatus", "administrative", "labor", "economic",
                       "civil", "criminal"],
            clientRole: ["plaintiff", "defendant", "appellant", "appellee", "cassationAppellant", "cassationAppellee"],
            caseStatus: ["underReview", "judged", "appealed", "closed", "struck"],
            companyForm: ["jointStock", "limitedByShares", "llc", "generalPartnership", "simplePartnership",
                          "onePerson", "soleProprietorship"],
            decision: ["none", "adjourned", "judgment", "reserved", "struck", "joined"],
            priority: ["low", "normal", "high"],
            expenseCategory: ["courtFees", "expert", "transport", "announcement", "stampDuty", "other"],
            poaType: ["general", "special"],
            reportType: ["administrative", "misdemeanor", "violations", "incidents"],
            reportRole: ["complainant", "respondent", "defendant", "victim"],
            reportStatus: ["filed", "underInvestigation", "grievance"],
        })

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

        function windowItem() {
            return root.Window.window.contentItem
        }

        function part(container, name) {
            const found = Tools.findVisible(container, name)
            verify(found, name + " shows")
            return found
        }

        // Puts one table row's value into its control under `container`; gives what the stored
        // column must then hold.
        function fill(container, row) {
            const control = part(container, row.field)
            switch (row.kind) {
            case "text":
                Tools.typeInto(test, control, row.text, harness)
                compare(control.text, row.text, row.field + " shows what was typed")
                return row.stored !== undefined ? row.stored : row.text
            case "pick": {
                verify(control.currentIndex !== row.index, row.field + ": option " + row.index + " is not already chosen")
                Tools.pickByClick(test, control, row.index)
                compare(control.currentIndex, row.index, row.field + " shows the option picked")
                const value = control.model[row.index].value
                return row.names ? enumNames[row.names][value] : value
            }
            case "segment": {
                const segment = Tools.findAll(control, n => n.selected !== undefined && n.index === row.index)[0]
                Tools.click(test, segment, row.field + " segment " + row.index)
                tryCompare(control, "currentIndex", row.index, 5000)
                return row.stored
            }
            case "day": {
                Tools.click(test, control)
                const picker = row.picker()
                verify(picker, "the date picker of " + row.field + " opens")
                Tools.pickDay(test, picker, row.day[0], row.day[1], row.day[2])
                return { day: row.day }
            }
            case "time": {
                Tools.click(test, control)
                const picker = row.picker()
                verify(picker, "the time picker of " + row.field + " opens")
                tryVerify(() => picker.opened, 5000)
                const dial = Tools.findOne(picker.contentItem, "dial")
                // The hour at the top of the dial, then the minutes at its right.
                mouseClick(dial, dial.width / 2, 20)
                tryCompare(picker, "mode", "minute", 5000)
                mouseClick(dial, dial.width - 20, dial.height / 2)
                const chosen = { hour: picker.pendingHour, minute: picker.pendingMinute }
                Tools.click(test, Tools.findOne(picker.contentItem, "acceptButton"), "the time picker's accept button")
                tryVerify(() => !picker.visible, 5000)
                return { time: chosen }
            }
            case "click":
                Tools.click(test, control)
                return row.stored
            }
            fail("no kind " + row.kind)
        }

        function dayOf(seconds) {
            const d = new Date(seconds * 1000)
            return [d.getFullYear(), d.getMonth(), d.getDate()]
        }

        // The fields whose column does not hold what was put in: "field → column: stored, not expected".
        function mismatches(stored, rows, expected) {
            const wrong = []
            for (let i = 0; i < rows.length; ++i) {
                const row = rows[i]
                const want = expected[i]
                const got = stored[row.column]
                let same
                if (want !== null && typeof want === "object" && want.day)
                    same = got !== null && JSON.stringify(dayOf(got)) === JSON.stringify(want.day)
                else if (want !== null && typeof want === "object" && want.time) {
                    const d = new Date(got * 1000)
                    same = got !== null && d.getHours() === want.time.hour && d.getMinutes() === want.time.minute
                } else
                    same = got === want
                if (!same)
                    wrong.push(row.field + " → " + row.column + ": " + JSON.stringify(got) + ", not " + JSON.stringify(want))
            }
            return wrong
        }

        // The one live row of `table`.
        function storedRow(table) {
            const rows = Tools.storedRows(test, harness, table).filter(r => r.is_deleted === 0)
            compare(rows.length, 1, "one row in " + table)
            return rows[0]
        }

        function fillAll(container, rows) {
            return rows.map(row => fill(container, row))
        }

        function sheetItem() {
            return Sheets.current ? Sheets.current.contentItem : null
        }

        function saveSheet() {
            Tools.click(test, part(sheetItem(), "saveButton"))
            tryVerify(() => Sheets.current === null, 5000, "the sheet closes after its save")
        }

        function openSheetWith(open) {
            open()
            tryVerify(() => sheetItem() !== null && Tools.findVisible(sheetItem(), "saveButton") !== null
                      && Tools.findVisible(sheetItem(), "saveButton").enabled, 5000, "the sheet shows")
            tryVerify(() => Sheets.current.opened, 5000)
            return sheetItem()
        }

        function datePicker() {
            return harness.openPopup(root, "DatePickerDialog")
        }
        function timePicker() {
            return harness.openPopup(root, "TimePickerDialog")
        }

        function caseRows() {
            return [
                { tag: "file number", field: "fileNumberField", kind: "text", text: "ملف ٤٤", column: "file_number" },
                { tag: "case number", field: "caseNumberField", kind: "text", text: "1234", column: "case_number" },
                { tag: "year", field: "yearField", kind: "text", text: "2019", column: "year" },
                { tag: "case type", field: "caseTypeField", kind: "pick", index: 3, names: "caseType", column: "case_type" },
                { tag: "court", field: "courtField", kind: "pick", index: 2, names: "court", column: "court" },
                { tag: "circuit", field: "circuitField", kind: "text", text: "الدائرة ٧ مدني", column: "circuit" },
                { tag: "subject", field: "subjectField", kind: "text", text: "فسخ عقد إيجار", column: "subject" },
                { tag: "client", field: "clientField", kind: "pick", index: 1, column: "client_id" },
                { tag: "client role", field: "clientRoleField", kind: "pick", index: 1, names: "clientRole", column: "client_role" },
                { tag: "opponent", field: "opponentField", kind: "text", text: "شركة المقاولات", column: "opponent_name" },
                { tag: "status", field: "statusField", kind: "pick", index: 2, names: "caseStatus", column: "status" },
            ]
        }
        function test_case_editor() {
            const clientId = harness.writeClient("موكل الدعوى", "")
            const screen = createTemporaryObject(caseScreen, host, { recordId: "" })
            tryVerify(() => screen.editor.loaded, 5000)
            // "بدون موكل", then the client.
            tryVerify(() => part(screen, "clientField").count === 2, 5000, "the client is on offer")
            const rows = caseRows()
            const expected = fillAll(screen, rows)
            compare(expected[rows.findIndex(r => r.column === "client_id")], clientId)
            Tools.click(test, part(screen, "saveButton"))
            tryCompare(screen.notes, "currentText", "تمت الإضافة", 5000)
            compare(mismatches(storedRow("cases"), rows, expected), [])
        }

        function test_client_editor_data() {
            return [
                { tag: "person", rows: [
                    { field: "nameField", kind: "text", text: "سامح فؤاد", column: "name" },
                    { field: "phoneField", kind: "text", text: "0100 555 1234", column: "phone" },
                    { field: "nationalIdField", kind: "text", text: "28001011234567", column: "national_id" },
                    { field: "emailField", kind: "text", text: "sameh@example.com", column: "email" },
                    { field: "addressField", kind: "text", text: "١٢ شارع التحرير", column: "address" },
                    { field: "notesField", kind: "text", text: "يفضل الاتصال صباحا", column: "notes" },
                ] },
                { tag: "company", rows: [
                    { field: "nameField", kind: "text", text: "شركة النيل", column: "name" },
                    { field: "typeField", kind: "segment", index: 1, stored: "company", column: "type" },
                    { field: "companyFormField", kind: "pick", index: 2, names: "companyForm", column: "company_form" },
                    { field: "contactPersonField", kind: "text", text: "منى حسن", column: "contact_person" },
                    { field: "contactPhoneField", kind: "text", text: "0122 333 4444", column: "contact_phone" },
                    { field: "phoneField", kind: "text", text: "02 2345 6789", column: "phone" },
                    { field: "nationalIdField", kind: "text", text: "998877", column: "national_id" },
                    { field: "emailField", kind: "text", text: "info@nile.example", column: "email" },
                    { field: "addressField", kind: "text", text: "المعادي", column: "address" },
                    { field: "notesField", kind: "text", text: "سجل تجاري حديث", column: "notes" },
                ] },
            ]
        }
        function test_client_editor(data) {
            const screen = createTemporaryObject(clientScreen, host, { recordId: "" })
            tryVerify(() => screen.editor.loaded, 5000)
            const expected = fillAll(screen, data.rows)
            Tools.click(test, part(screen, "saveButton"))
            tryCompare(screen.notes, "currentText", "تمت الإضافة", 5000)
            compare(mismatches(storedRow("clients"), data.rows, expected), [])
        }

        function test_session_sheet() {
            const caseId = harness.writeCase("5", "")
            const rows = [
                { field: "sessionDateButton", kind: "day", day: [2027, 2, 9], picker: datePicker, column: "date" },
                { field: "sessionTimeButton", kind: "time", picker: timePicker, column: "date" },
                { field: "sessionLeadField", kind: "pick", index: 3, column: "reminder_minutes_before" },
                { field: "sessionDecisionField", kind: "pick", index: 1, names: "decision", column: "decision" },
                { field: "sessionPurposeField", kind: "text", text: "مرافعة ختامية", column: "purpose" },
                { field: "sessionNotesField", kind: "text", text: "إحضار أصل العقد", column: "notes" },
                { field: "sessionNextButton", kind: "day", day: [2027, 3, 20], picker: datePicker, column: "next_date" },
            ]
            const sheet = openSheetWith(() => SessionSheets.showSessionSheet(host, caseId, ""))
            const expected = fillAll(sheet, rows)
            saveSheet()
            const stored = storedRow("sessions")
            compare(stored.case_id, caseId)
            compare(mismatches(stored, rows, expected), [])
        }

        function test_task_sheet() {
            const rows = [
                { field: "titleField", kind: "text", text: "تحضير مذكرة الدفاع", column: "title" },
                { field: "priorityField", kind: "pick", index: 2, names: "priority", column: "priority" },
                { field: "notesField", kind: "text", text: "مع حافظة المستندات", column: "description" },
                { field: "dueButton", kind: "day", day: [2027, 5, 14], picker: () => Sheets.current.duePicker, column: "due_at" },
                { field: "reminderField", kind: "pick", index: 2, column: "reminder_minutes_before" },
                { field: "starButton", kind: "click", stored: 1, column: "is_starred" },
            ]
            const sheet = openSheetWith(() => TaskSheets.showTaskSheet(host))
            const expected = fillAll(sheet, rows)
            saveSheet()
            compare(mismatches(storedRow("tasks"), rows, expected), [])
        }

        function test_expense_sheet() {
            const caseId = harness.writeCase("6", "")
            const rows = [
                { field: "expenseAmountField", kind: "text", text: "125.5", stored: 125.5, column: "amount" },
                { field: "expenseCategoryField", kind: "pick", index: 3, names: "expenseCategory", column: "category" },
                { field: "expenseDescriptionField", kind: "text", text: "إعلان الخصم", column: "description" },
            ]
            const sheet = openSheetWith(() => ExpenseSheets.showExpenseSheet(host, caseId, ""))
            const expected = fillAll(sheet, rows)
            saveSheet()
            const stored = storedRow("expenses")
            compare(stored.case_id, caseId)
            compare(mismatches(stored, rows, expected), [])
        }

        function test_payment_sheet() {
            const caseId = harness.writeCase("7", "")
            const rows = [
                { field: "paymentAmountField", kind: "text", text: "3000", stored: 3000, column: "amount" },
                { field: "paymentDateButton", kind: "day", day: [2026, 1, 11], picker: datePicker, column: "date" },
                { field: "paymentNoteField", kind: "text", text: "دفعة تحت الحساب", column: "note" },
            ]
            const sheet = openSheetWith(() => PaymentSheets.showPaymentSheet(host, caseId, ""))
            const expected = fillAll(sheet, rows)
            saveSheet()
            const stored = storedRow("payments")
            compare(stored.case_id, caseId)
            compare(mismatches(stored, rows, expected), [])
        }

        function test_police_report_sheet() {
            const rows = [
                { field: "nameField", kind: "text", text: "سامح فؤاد", column: "name" },
                { field: "reportNumberField", kind: "text", text: "4521", column: "report_number" },
                { field: "yearField", kind: "text", text: "2024", column: "year" },
                { field: "typeField", kind: "pick", index: 3, names: "reportType", column: "type" },
                { field: "roleField", kind: "pick", index: 3, names: "reportRole", column: "role" },
                { field: "statusField", kind: "pick", index: 2, names: "reportStatus", column: "status" },
                { field: "reportDateButton", kind: "day", day: [2024, 4, 7], picker: () => Sheets.current.reportPicker, column: "report_date" },
                { field: "filingDateButton", kind: "day", day: [2024, 6, 2], picker: () => Sheets.current.filingPicker, column: "filing_date" },
                { field: "notesField", kind: "text", text: "قسم الدقي", column: "notes" },
            ]
            const sheet = openSheetWith(() => PoliceReportSheets.showPoliceReportSheet(host))
            const expected = fillAll(sheet, rows)
            saveSheet()
            compare(mismatches(storedRow("police_reports"), rows, expected), [])
        }

        function test_process_server_sheet() {
            const rows = [
                { field: "nameField", kind: "text", text: "منير سالم", column: "name" },
                { field: "courtField", kind: "pick", index: 3, column: "court" },
                { field: "areaField", kind: "text", text: "الدقي", column: "area" },
                { field: "documentTypeField", kind: "text", text: "صحيفة دعوى", column: "document_type" },
                { field: "deliveryButton", kind: "day", day: [2026, 8, 3], picker: () => Sheets.current.deliveryPicker, column: "delivery_date" },
                { field: "notesField", kind: "text", text: "يتسلم مساء", column: "notes" },
            ]
            const sheet = openSheetWith(() => ProcessServerSheets.showProcessServerSheet(host))
            const expected = fillAll(sheet, rows)
            // The court's first option is "غير محدد": the others count the courts from 0.
            expected[1] = enumNames.court[part(sheet, "courtField").model[3].value]
            saveSheet()
            compare(mismatches(storedRow("process_servers"), rows, expected), [])
        }

        function test_power_of_attorney_sheet() {
            const clientId = harness.writeClient("سامي", "")
            const section = createTemporaryObject(poasSection, host, { clientId: clientId })
            const sheet = section.sheet
            Tools.click(test, Tools.findOne(section, "addPoa"))
            tryVerify(() => sheet.opened, 5000)
            const rows = [
                { field: "poaNumberField", kind: "text", text: "778 ب", column: "number" },
                { field: "poaTypeField", kind: "pick", index: 1, names: "poaType", column: "type" },
                { field: "poaDateButton", kind: "day", day: [2025, 9, 30], picker: datePicker, column: "date" },
                { field: "poaOfficeField", kind: "text", text: "الشهر العقاري بالجيزة", column: "notary_office" },
                { field: "poaNotesField", kind: "text", text: "توكيل قضايا", column: "notes" },
            ]
            const expected = fillAll(sheet.contentItem, rows)
            Tools.click(test, part(sheet.contentItem, "poaSave"))
            tryVerify(() => !sheet.visible, 5000)
            const stored = storedRow("powers_of_attorney")
            compare(stored.client_id, clientId)
            compare(mismatches(stored, rows, expected), [])
        }

        // A company paper of each kind with every field its kind has.
        function test_company_paper_sheet_data() {
            const kinds = ["commercialRegister", "taxCard", "companyContract", "incorporationDecision",
                           "incorporationCertificate", "articlesOfIncorporation", "gazettePublication", "importCard",
                           "exportCard", "syndicateCard", "trademark"]
            return kinds.map((kind, index) => ({ tag: kind, kind: index }))
        }
        function test_company_paper_sheet(data) {
            // The paper's fields by their number, with their columns.
            const columns = ["number", "registration_number", "renewal_number", "issuing_body", "filing_center", "court",
                             "name", "category", "date", "valid_from", "valid_to"]
            const clientId = harness.writeClient("شركة النور", "")
            const section = createTemporaryObject(papersSection, host, { clientId: clientId })
            const card = () => Tools.findOne(section, "kindCard_" + data.kind)
            tryVerify(() => card() !== null, 5000)
            const sheet = section.sheet
            Tools.click(test, Tools.findOne(card(), "addPaper"))
            tryVerify(() => sheet.opened, 5000)
            const fields = sheet.editor.fields
            verify(fields.length > 0)
            const rows = fields.map((f, i) => f.isDate
                ? { field: "docField_" + f.field, kind: "day", day: [2024 + i, i % 12, 1 + i], picker: datePicker, column: columns[f.field] }
                : { field: "docField_" + f.field, kind: "text", text: "قيمة " + columns[f.field] + " " + (i + 1), column: columns[f.field] })
            if (sheet.editor.hasReminder)
                rows.push({ field: "docReminderField", kind: "pick", index: 2, column: "reminder_minutes_before" })
            const expected = rows.map(row => {
                if (row.field !== "docReminderField")
                    return fill(sheet.contentItem, row)
                const control = part(sheet.contentItem, row.field)
                verify(control.currentIndex !== row.index, "docReminderField: option " + row.index + " is not already chosen")
                Tools.pickByClick(test, control, row.index)
                return undefined
            })
            Tools.click(test, part(sheet.contentItem, "docSave"))
            tryVerify(() => !sheet.visible, 5000)
            const stored = storedRow("company_documents")
            compare(stored.client_id, clientId)
            const reminder = rows.findIndex(row => row.field === "docReminderField")
            if (reminder >= 0) {
                verify(stored.reminder_minutes_before !== null, "docReminderField → reminder_minutes_before is stored")
                rows.splice(reminder, 1)
                expected.splice(reminder, 1)
            }
            compare(mismatches(stored, rows, expected), [])
        }
    }
}
