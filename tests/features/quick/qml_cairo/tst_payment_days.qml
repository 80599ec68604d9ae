import QtQuick
import QtTest
import Bervasto.Ui
import Bervasto.Navigation
import Bervasto.Cases
import "../../../support/qml/Tools.js" as Tools

// The payment sheet in Cairo (run with TZ=Africa/Cairo), where the last Friday of April starts at
// 01:00: a day picked through the sheet's date button is the day stored and shown, and saving the
// payment again keeps it.
Item {
    id: root
    width: 412
    height: 860

    Component { id: detailScreen; CaseDetailScreen { anchors.fill: parent } }
    Component { id: editScreen; CaseEditScreen { anchors.fill: parent } }
    Component { id: casesList; CasesList {} }
    Item { id: host; anchors.fill: parent }

    TestCase {
        id: test
        name: "PaymentDays"
        when: windowShown

        function initTestCase() {
            verify(Rtl.apply(root.Window.window))
            verify(new Date(2024, 3, 20, 12).getTimezoneOffset() === -120
                   && new Date(2024, 3, 26, 12).getTimezoneOffset() === -180,
                   "Africa/Cairo is not the local zone (TZ=Africa/Cairo, tzdata)")
        }

        function init() {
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

        function sheetPart(name) {
            return Sheets.current ? Tools.findVisible(Sheets.current.contentItem, name) : null
        }

        function addCase() {
            const editor = createTemporaryObject(editScreen, host, { recordId: "" })
            tryVerify(() => editor.editor.loaded, 5000)
            editor.editor.form.caseNumber = "26"
            mouseClick(Tools.findOne(editor, "saveButton"))
            tryCompare(editor.notes, "currentText", "تمت الإضافة", 5000)
            editor.destroy()
            const list = createTemporaryObject(casesList, host)
            tryVerify(() => list.count === 1, 5000)
            const id = list.get(0).caseId
            list.destroy()
            return id
        }

        function openSheet(button) {
            mouseClick(button)
            tryVerify(() => shown("paymentAmountField") !== undefined, 5000)
            tryVerify(() => Sheets.current !== null && Sheets.current.opened, 5000)
        }

        function saveSheet() {
            mouseClick(sheetPart("saveButton"))
            tryVerify(() => shown("paymentAmountField") === undefined, 5000)
        }

        // Through the sheet's date button: the picker, its month arrows, the day and "حسنًا".
        function pickDay(year, month, day) {
            mouseClick(sheetPart("paymentDateButton"))
            tryVerify(() => shown("monthLabel") !== undefined && shown("day1") !== undefined, 5000)
            const label = "أبريل " + Formats.arabicNumber(year)
            for (let guard = 0; guard < 1200 && shown("monthLabel").text !== label; ++guard) {
                const now = new Date()
                const later = now.getFullYear() * 12 + now.getMonth() > year * 12 + month
                // The picker opens on today; arrows step one month a click.
                mouseClick(shown(later ? "previousMonth" : "nextMonth"))
            }
            compare(shown("monthLabel").text, label)
            mouseClick(shown("day" + day))
            mouseClick(shown("acceptButton"))
            tryVerify(() => shown("acceptButton") === undefined, 5000)
        }

        function paymentRows(screen) {
            return Tools.findAll(screen, n => n.objectName === "paymentRow" && n.visible)
        }

        function test_a_day_without_midnight_is_stored_and_kept_data() {
            return [
                { tag: "2024", year: 2024, day: 26, text: "الجمعة، ٢٦ أبريل" },
                { tag: "2025", year: 2025, day: 25, text: "الجمعة، ٢٥ أبريل" },
                { tag: "2026", year: 2026, day: 24, text: "الجمعة، ٢٤ أبريل" }
            ]
        }
        function test_a_day_without_midnight_is_stored_and_kept(data) {
            const id = addCase()
            const screen = createTemporaryObject(detailScreen, host, { recordId: id })
            tryCompare(screen.detail, "state", CaseDetail.Case, 5000)

            openSheet(Tools.findOne(screen, "addPaymentButton"))
            shown("paymentAmountField").text = "100"
            pickDay(data.year, 3, data.day)
            compare(sheetPart("paymentDateButton").text, "التاريخ: " + data.text)
            saveSheet()
            tryVerify(() => paymentRows(screen).length === 1, 5000)
            tryVerify(() => harness.paymentDates(id).length === 1, 5000)
            const stored = harness.paymentDates(id)
            verify(stored[0] !== null, "the date was stored")
            compare([stored[0].getFullYear(), stored[0].getMonth(), stored[0].getDate()], [data.year, 3, data.day])

            // Saved again with another amount: the date stays.
            openSheet(paymentRows(screen)[0])
            compare(sheetPart("paymentDateButton").text, "التاريخ: " + data.text)
            shown("paymentAmountField").text = "150"
            saveSheet()
            tryVerify(() => harness.paymentDates(id).length === 1 && harness.paymentAmounts(id)[0] === 150, 5000)
            compare(harness.paymentDates(id)[0].getTime(), stored[0].getTime())
            openSheet(paymentRows(screen)[0])
            compare(sheetPart("paymentDateButton").text, "التاريخ: " + data.text)
            Sheets.current.close()
            tryVerify(() => shown("paymentAmountField") === undefined, 5000)
        }
    }
}
