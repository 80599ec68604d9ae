import QtQuick
import QtTest
import Bervasto.Ui
import Bervasto.Shell
import Bervasto.Clients
import Bervasto.Companies
import "../../../support/qml/Tools.js" as Tools

// The company paper sheet shows the paper it was opened on, every time: a discarded edit is gone
// when the paper opens again, a paper added after a deletion starts empty, and each of two papers
// of one kind shows its own texts; the stored rows are read back.
Item {
    id: root
    width: 412
    height: 860

    Component { id: editScreen; ClientEditScreen { anchors.fill: parent } }
    Component { id: detailScreen; ClientDetailScreen { anchors.fill: parent } }
    Item { id: host; anchors.fill: parent }

    TestCase {
        id: test
        name: "CompanyPaperSheet"
        when: windowShown

        readonly property int register: 0
        readonly property int trademark: 10
        readonly property int numberField: 0
        readonly property int issuingField: 3
        readonly property int nameField: 6
        readonly property int categoryField: 7

        property var section: null

        function initTestCase() {
            verify(Rtl.apply(root.Window.window))
        }

        function init() {
            harness.freshDatabase()
            const editor = createTemporaryObject(editScreen, host, { presetType: "company" })
            tryVerify(() => editor.editor.loaded, 5000)
            const saved = { id: "" }
            editor.editor.saved.connect((wasNew, recordId) => saved.id = recordId)
            Tools.findOne(editor, "nameField").text = "شركة النور"
            Tools.findOne(editor, "contactPersonField").text = "هالة"
            mouseClick(Tools.findOne(editor, "saveButton"))
            tryVerify(() => saved.id.length > 0, 5000)
            editor.destroy()
            const screen = createTemporaryObject(detailScreen, host, { recordId: saved.id })
            tryVerify(() => screen.client.hasValue, 5000)
            tryVerify(() => Tools.findOne(screen, "companyDocsSection") !== null, 5000)
            section = Tools.findOne(screen, "companyDocsSection")
            tryVerify(() => Tools.findAll(section, n => n.objectName.startsWith("kindCard_")).length === 11, 5000)
        }

        function cleanup() {
            if (section && section.sheet.visible) {
                section.sheet.close()
                tryVerify(() => !section.sheet.visible, 5000)
            }
            section = null
        }

        // Clicks the item once it is in the window and the screen around it has stopped moving
        // (sections load in turn and push it about); scrolls it back into view as a user would.
        function clickSettled(item) {
            let last = null
            tryVerify(() => {
                if (!inView(item))
                    bringIntoView(item)
                const at = item.mapToItem(null, 0, 0)
                const same = last !== null && last.x === at.x && last.y === at.y && inView(item)
                last = at
                if (!same)
                    wait(100)
                return same
            }, 5000)
            mouseClick(item)
        }

        function sheet() {
            return section.sheet
        }
        function field(number) {
            return Tools.findVisible(sheet(), "docField_" + number)
        }
        function rows(kind) {
            return Tools.findAll(Tools.findOne(section, "kindCard_" + kind), n => n.objectName === "paperRow" && n.visible)
        }

        // Replaces the field's text by keys, as a user does.
        function type(number, text) {
            const input = field(number)
            verify(input, "field " + number + " is shown")
            mouseClick(input)
            keySequence(StandardKey.SelectAll)
            keyClick(Qt.Key_Delete)
            for (const ch of text)
                keyClick(ch)
            compare(input.text, text)
        }

        function inView(item) {
            const y = item.mapToItem(null, 0, 0).y
            return y >= 0 && y + item.height <= root.height
        }
        function bringIntoView(item) {
            let flick = item.parent
            while (flick && flick.contentY === undefined)
                flick = flick.parent
            verify(flick, "the screen scrolls")
            const at = item.mapToItem(flick.contentItem, 0, 0)
            flick.contentY = Math.max(0, Math.min(at.y - flick.height / 3, flick.contentHeight - flick.height))
        }

        function addPaper(kind) {
            clickSettled(Tools.findVisible(Tools.findOne(section, "kindCard_" + kind), "addPaper"))
            tryVerify(() => sheet().opened, 5000)
        }
        function openRow(row) {
            clickSettled(row)
            tryVerify(() => sheet().opened, 5000)
        }
        function save() {
            mouseClick(Tools.findOne(sheet(), "docSave"))
            tryVerify(() => !sheet().visible, 5000)
        }
        // The paper of the kind whose row reads `summary`: its stored row.
        function storedOf(kind, summary) {
            let found = null
            tryVerify(() => {
                found = rows(kind).find(r => r.headline === summary)
                return found !== undefined
            }, 5000, "a row reads " + summary)
            return harness.storedRow("company_documents", found.paperId)
        }

        function test_a_discarded_edit_is_gone_when_the_paper_opens_again() {
            addPaper(register)
            type(numberField, "CR-100")
            save()
            tryVerify(() => rows(register).length === 1, 5000)
            compare(storedOf(register, "CR-100").number, "CR-100")

            openRow(rows(register)[0])
            compare(field(numberField).text, "CR-100")
            type(numberField, "NOT-SAVED")
            const reminder = Tools.findOne(sheet(), "docReminderField")
            Tools.pickByKeys(test, reminder, 1)
            compare(reminder.currentText, "بدون تذكير")
            keyClick(Qt.Key_Escape)
            Tools.answerDiscard(test, root.Window.window.contentItem, "تجاهل")
            tryVerify(() => !sheet().visible, 5000)
            const kept = storedOf(register, "CR-100")
            compare([kept.number, kept.reminder_minutes_before], ["CR-100", null], "nothing was stored")

            openRow(rows(register)[0])
            compare(field(numberField).text, "CR-100", "the stored number, not the discarded one")
            compare(Tools.findOne(sheet(), "docReminderField").currentText, "افتراضي (قبل شهر)")
            verify(!sheet().holdsEdits)
            keyClick(Qt.Key_Escape)
            tryVerify(() => !sheet().visible, 5000)
        }

        function test_a_paper_added_after_a_deletion_starts_empty_and_stores_what_it_shows() {
            addPaper(register)
            type(numberField, "CR-100")
            type(issuingField, "Cairo-1")
            save()
            const first = storedOf(register, "CR-100 · Cairo-1")
            compare(first.issuing_body, "Cairo-1")

            openRow(rows(register)[0])
            mouseClick(Tools.findOne(sheet(), "docDelete"))
            tryVerify(() => !sheet().visible, 5000)
            tryVerify(() => rows(register).length === 0, 5000)
            compare(harness.storedRow("company_documents", first.id).is_deleted, 1)

            addPaper(register)
            compare(field(numberField).text, "", "a new paper shows no number")
            compare(field(issuingField).text, "", "nor an issuing body")
            verify(!sheet().holdsEdits)
            type(numberField, "CR-200")
            save()
            const second = storedOf(register, "CR-200")
            verify(second.id !== first.id)
            compare(second.number, "CR-200")
            compare(second.issuing_body, null)

            // Typed into again after the deletion, what is on screen is what is stored.
            openRow(rows(register)[0])
            type(issuingField, "Giza-2")
            save()
            compare(storedOf(register, "CR-200 · Giza-2").issuing_body, "Giza-2")
        }

        function test_two_papers_of_one_kind_each_show_their_own_texts() {
            addPaper(trademark)
            type(nameField, "Nile")
            type(numberField, "TM-1")
            type(categoryField, "5")
            save()
            tryVerify(() => rows(trademark).length === 1, 5000)

            addPaper(trademark)
            compare(field(nameField).text, "", "a second trademark starts empty")
            compare(field(numberField).text, "")
            compare(field(categoryField).text, "")
            type(nameField, "Delta")
            type(numberField, "TM-2")
            save()
            tryVerify(() => rows(trademark).length === 2, 5000)

            const nile = storedOf(trademark, "Nile · TM-1")
            const delta = storedOf(trademark, "Delta · TM-2")
            compare([nile.name, nile.number, nile.category], ["Nile", "TM-1", "5"])
            compare([delta.name, delta.number, delta.category], ["Delta", "TM-2", null])

            for (const [summary, texts] of [["Nile · TM-1", ["Nile", "TM-1", "5"]],
                                             ["Delta · TM-2", ["Delta", "TM-2", ""]],
                                             ["Nile · TM-1", ["Nile", "TM-1", "5"]]]) {
                openRow(rows(trademark).find(r => r.headline === summary))
                compare([field(nameField).text, field(numberField).text, field(categoryField).text], texts, summary)
                verify(!sheet().holdsEdits, summary + " opens without edits")
                keyClick(Qt.Key_Escape)
                tryVerify(() => !sheet().visible, 5000)
            }
        }
    }
}
