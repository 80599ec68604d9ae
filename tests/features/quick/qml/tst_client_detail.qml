import QtQuick
import QtTest
import Bervasto.Ui
import Bervasto.Shell
import Bervasto.Clients
import Bervasto.Companies
import Bervasto.PowersOfAttorney
import "../../../support/qml/Tools.js" as Tools

// The client detail screen with its company papers, their attachments and the powers of
// attorney, and the companies list; each test starts on an empty database of its own.
Item {
    id: root
    width: 412
    height: 860

    Component { id: editScreen; ClientEditScreen { anchors.fill: parent } }
    Component { id: detailScreen; ClientDetailScreen { anchors.fill: parent } }
    Component { id: companiesScreen; CompaniesListScreen { anchors.fill: parent } }
    Item { id: host; anchors.fill: parent }

    TestCase {
        id: test
        name: "ClientDetail"
        when: windowShown

        function initTestCase() {
            verify(Rtl.apply(root.Window.window))
        }

        function init() {
            harness.freshDatabase()
        }

        function shoot(item, name) {
            for (const dark of [false, true]) {
                Theme.dark = dark
                wait(350)
                const done = { saved: false }
                verify(root.Window.window.contentItem.grabToImage(result => {
                    done.saved = result.saveToFile(harness.screenshotDir + "/" + name + "-" + (dark ? "dark" : "light") + ".png")
                }))
                tryVerify(() => done.saved, 5000)
            }
            Theme.dark = false
        }

        // A client stored through the editor; its id.
        function addClient(name, company) {
            const editor = createTemporaryObject(editScreen, host, { presetType: company ? "company" : "" })
            tryVerify(() => editor.editor.loaded, 5000)
            const saved = { id: "" }
            editor.editor.saved.connect((wasNew, recordId) => saved.id = recordId)
            Tools.findOne(editor, "nameField").text = name
            if (company)
                Tools.findOne(editor, "contactPersonField").text = "هالة"
            else
                Tools.findOne(editor, "phoneField").text = "0100 123"
            mouseClick(Tools.findOne(editor, "saveButton"))
            tryVerify(() => saved.id.length > 0, 5000)
            editor.destroy()
            return saved.id
        }

        function openDetail(id) {
            const screen = createTemporaryObject(detailScreen, host, { recordId: id })
            verify(screen)
            tryVerify(() => screen.client.hasValue, 5000)
            return screen
        }

        // Clicks the item once the screen around it has stopped moving (sections load in turn).
        function clickSettled(item) {
            let last = null
            tryVerify(() => {
                const at = item.mapToItem(null, 0, 0)
                const same = last !== null && last.x === at.x && last.y === at.y
                last = at
                if (!same)
                    wait(100)
                return same
            }, 5000)
            mouseClick(item)
        }

        function visibleRows(item, name) {
            return Tools.findAll(item, n => n.objectName === name && n.visible)
        }

        function localDay(offset) {
            const d = new Date()
            return new Date(d.getFullYear(), d.getMonth(), d.getDate() + offset)
        }

        function test_1_unknown_id_shows_nothing_found() {
            const screen = openDetail("no-such-client")
            tryVerify(() => Tools.findOne(screen, "clientMissing").visible, 5000)
            compare(Tools.findOne(screen, "clientMissing").text, "لا توجد عناصر")
            verify(Tools.findOne(screen, "starButton").visible)
            verify(Tools.findOne(screen, "editButton").visible)
            verify(Tools.findOne(screen, "deleteButton").visible)
        }

        function test_2_company_with_a_paper_and_an_attachment() {
            const id = addClient("شركة النور", true)
            const screen = openDetail(id)
            compare(Tools.findOne(screen, "heroName").text, "شركة النور")
            compare(Tools.findOne(screen, "heroType").text, "شركة")
            verify(Tools.findOne(screen, "contactCard").visible)
            verify(!Tools.findOne(screen, "infoCard").visible)
            tryVerify(() => Tools.findOne(screen, "companyDocsSection") !== null, 5000)
            const section = Tools.findOne(screen, "companyDocsSection")
            tryVerify(() => Tools.findAll(section, n => n.objectName.startsWith("kindCard_")).length === 11, 5000)
            compare(visibleRows(section, "addPaper").length, 11)

            // A commercial register paper with an expiry three days ahead.
            const registerCard = Tools.findOne(section, "kindCard_0")
            clickSettled(Tools.findVisible(registerCard, "addPaper"))
            const sheet = section.sheet
            tryVerify(() => sheet.opened, 5000)
            compare(Tools.findOne(sheet, "docSheetTitle").text, "السجل التجاري")
            verify(Tools.findOne(sheet, "docReminderField").visible)
            compare(Tools.findOne(sheet, "docReminderField").currentText, "افتراضي (قبل شهر)")
            verify(!Tools.findOne(sheet, "docDelete").visible)
            verify(!Tools.findOne(sheet, "addAttachment").visible)
            compare(Tools.findOne(sheet, "docField_10").text, "تاريخ الانتهاء")
            verify(!sheet.holdsEdits)
            sheet.editor.setDate(10, localDay(3))
            verify(Tools.findOne(sheet, "docField_10").text.startsWith("تاريخ الانتهاء: "))
            verify(sheet.holdsEdits, "a picked date is an edit")
            Tools.findOne(sheet, "docField_0").text = "  98765 "
            mouseClick(Tools.findOne(sheet, "docSave"))
            tryVerify(() => !sheet.visible, 5000)

            tryVerify(() => visibleRows(registerCard, "paperRow").length === 1, 5000)
            const row = visibleRows(registerCard, "paperRow")[0]
            compare(row.headline, "98765")
            compare(row.supportingText, "باقي ٣ يوم")
            compare(row.supportingTextColor, Theme.error)
            verify(!Tools.findVisible(registerCard, "addPaper"))

            // Opened again, the paper takes files.
            clickSettled(row)
            tryVerify(() => sheet.opened, 5000)
            verify(!sheet.holdsEdits, "the stored paper as opened")
            verify(Tools.findOne(sheet, "docField_10").text.startsWith("تاريخ الانتهاء: "))
            const block = sheet.attachments
            verify(Tools.findOne(sheet, "addAttachment").visible)
            tryVerify(() => Tools.findOne(sheet, "attachmentsEmpty").visible, 5000)
            compare(Tools.findOne(sheet, "attachmentsEmpty").text, "لا توجد مرفقات بعد")

            block.actions.choosePath(harness.writeFile("over.pdf", 5242881))
            tryCompare(sheet.notes, "currentText", "الملف أكبر من الحد المسموح (٥ ميجابايت)", 5000)
            verify(!block.dataDialog.opened)

            block.actions.choosePath(harness.writeFile("سجل.pdf", 5242880))
            tryVerify(() => block.dataDialog.opened, 5000)
            Tools.findOne(block.dataDialog, "attachmentNumberField").text = "٧"
            mouseClick(Tools.findOne(block.dataDialog.footer, "dialogAcceptFilled"))
            tryVerify(() => visibleRows(sheet, "attachmentRow").length === 1, 5000)
            const attachment = visibleRows(sheet, "attachmentRow")[0]
            compare(attachment.headline, "سجل.pdf")
            compare(attachment.supportingText, "رقم المرفق: ٧")
            shoot(screen, "client-detail-company-paper-sheet")

            // Deleting asks first; "إلغاء" keeps it.
            mouseClick(Tools.findOne(attachment, "attachmentDelete"))
            Tools.clickDialogButton(test, block.deleteDialog, block.deleteDialog.rejectText)
            compare(visibleRows(sheet, "attachmentRow").length, 1)
            mouseClick(Tools.findOne(attachment, "attachmentDelete"))
            Tools.clickDialogButton(test, block.deleteDialog, block.deleteDialog.acceptText)
            tryVerify(() => visibleRows(sheet, "attachmentRow").length === 0, 5000)
            sheet.close()
            tryVerify(() => !sheet.visible, 5000)
            shoot(screen, "client-detail-company")

            // The companies list shows it with its form's place left empty.
            const companies = createTemporaryObject(companiesScreen, host)
            tryVerify(() => companies.companies.count === 1, 5000)
            tryVerify(() => visibleRows(companies, "companyCard").length === 1, 5000)
            compare(visibleRows(companies, "companyCard")[0].headline, "شركة النور")
            compare(visibleRows(companies, "companyCard")[0].supportingText, "")
            shoot(companies, "companies-list")
        }

        function test_3_power_of_attorney_added_and_deleted() {
            const id = addClient("سامي", false)
            const screen = openDetail(id)
            verify(Tools.findOne(screen, "infoCard").visible)
            verify(!Tools.findOne(screen, "contactCard").visible)
            compare(Tools.findOne(screen, "companyDocsSection"), null)
            const section = Tools.findOne(screen, "poasSection")
            tryVerify(() => Tools.findOne(section, "poasEmpty").visible, 5000)
            compare(Tools.findOne(section, "poasEmpty").text, "لا توجد توكيلات بعد")

            clickSettled(Tools.findOne(section, "addPoa"))
            const sheet = section.sheet
            tryVerify(() => sheet.opened, 5000)
            compare(Tools.findOne(sheet, "poaSheetTitle").text, "توكيل جديد")
            verify(!Tools.findOne(sheet, "poaDelete").visible)
            compare(Tools.findOne(sheet, "poaDateButton").text, "تحديد التاريخ")
            Tools.findOne(sheet, "poaNumberField").text = "123"
            Tools.pickByClick(test, Tools.findOne(sheet, "poaTypeField"), 1)
            Tools.findOne(sheet, "poaOfficeField").text = "الشهر العقاري"
            Tools.click(test, Tools.findOne(sheet, "poaDateButton"))
            tryVerify(() => harness.openPopup(root, "DatePickerDialog") !== null, 5000, "the date picker opens")
            Tools.pickDay(test, harness.openPopup(root, "DatePickerDialog"), 1980, 0, 1)
            // A field written after the pick writes the whole form back: the date stays.
            Tools.findOne(sheet, "poaNotesField").text = "ملاحظة"
            verify(Tools.findOne(sheet, "poaDateButton").text.startsWith("التاريخ: "))
            mouseClick(Tools.findOne(sheet, "poaSave"))
            tryVerify(() => !sheet.visible, 5000)

            tryVerify(() => visibleRows(section, "poaRow").length === 1, 5000)
            const row = visibleRows(section, "poaRow")[0]
            compare(row.headline, "توكيل ١٢٣ (خاص)")
            verify(row.supportingText.endsWith(" • الشهر العقاري"))
            shoot(screen, "client-detail-poa")

            clickSettled(row)
            tryVerify(() => sheet.opened, 5000)
            compare(Tools.findOne(sheet, "poaSheetTitle").text, "تعديل التوكيل")
            compare(Tools.findOne(sheet, "poaNumberField").text, "123")
            mouseClick(Tools.findOne(sheet, "poaDelete"))
            tryVerify(() => !sheet.opened, 5000)
            tryVerify(() => visibleRows(section, "poaRow").length === 0, 5000)
            verify(Tools.findOne(section, "poasEmpty").visible)
        }

        function test_4_star_and_delete_question() {
            const id = addClient("سامي", false)
            const screen = openDetail(id)
            const star = Tools.findOne(screen, "starButton")
            verify(!star.starred)
            mouseClick(star)
            tryVerify(() => star.starred, 5000)
            compare(Tools.findOne(screen, "heroName").text, "سامي")
            mouseClick(Tools.findOne(screen, "deleteButton"))
            const dialog = screen.deleteDialog
            tryVerify(() => dialog.opened, 5000)
            compare(dialog.title, "حذف الموكل")
            compare(dialog.text, "لا يمكن التراجع عن هذا الإجراء.")
            Tools.clickDialogButton(test, dialog, "إلغاء")
        }

        // What a drop-down shows is what a save stores, also for a new record in a sheet that was
        // used before: after "خاص" for one power of attorney, the next new one shows and stores
        // "عام"; after a chosen reminder for one paper, the next new paper shows and stores the
        // default.
        function test_5_drop_downs_show_what_a_new_record_stores_data() {
            return [{ tag: "by mouse", keys: false }, { tag: "by keys", keys: true }]
        }
        function test_5_drop_downs_show_what_a_new_record_stores(data) {
            const pick = (field, index) => data.keys ? Tools.pickByKeys(test, field, index) : Tools.pickByClick(test, field, index)

            const person = openDetail(addClient("سامي", false))
            const poas = Tools.findOne(person, "poasSection")
            tryVerify(() => Tools.findOne(poas, "poasEmpty").visible, 5000)
            const poaSheet = poas.sheet
            const type = Tools.findOne(poaSheet, "poaTypeField")
            for (const [number, chosen] of [["1", 1], ["2", -1]]) {
                clickSettled(Tools.findOne(poas, "addPoa"))
                tryVerify(() => poaSheet.opened, 5000)
                compare(type.currentText, "عام", "a new power of attorney " + number)
                compare(type.currentIndex, poaSheet.editor.form.type)
                Tools.findOne(poaSheet, "poaNumberField").text = number
                if (chosen >= 0)
                    pick(type, chosen)
                compare(type.currentText, chosen >= 0 ? "خاص" : "عام")
                compare(type.currentIndex, poaSheet.editor.form.type)
                mouseClick(Tools.findOne(poaSheet, "poaSave"))
                tryVerify(() => !poaSheet.visible, 5000)
            }
            tryVerify(() => visibleRows(poas, "poaRow").length === 2, 5000)
            compare(visibleRows(poas, "poaRow").map(r => r.headline).sort(), ["توكيل ١ (خاص)", "توكيل ٢ (عام)"])
            person.destroy()

            const company = openDetail(addClient("شركة النور", true))
            tryVerify(() => Tools.findOne(company, "companyDocsSection") !== null, 5000)
            const papers = Tools.findOne(company, "companyDocsSection")
            tryVerify(() => Tools.findAll(papers, n => n.objectName.startsWith("kindCard_")).length === 11, 5000)
            const docSheet = papers.sheet
            const reminder = Tools.findOne(docSheet, "docReminderField")
            const chosenLabel = reminder.textAt(2)
            for (const [kind, chosen] of [[0, 2], [1, -1]]) {
                clickSettled(Tools.findVisible(Tools.findOne(papers, "kindCard_" + kind), "addPaper"))
                tryVerify(() => docSheet.opened, 5000)
                compare(reminder.currentText, "افتراضي (قبل شهر)", "a new paper of kind " + kind)
                compare(reminder.currentIndex, docSheet.editor.reminderIndex)
                Tools.findOne(docSheet, "docField_0").text = "10" + kind
                if (chosen >= 0)
                    pick(reminder, chosen)
                compare(reminder.currentIndex, docSheet.editor.reminderIndex)
                mouseClick(Tools.findOne(docSheet, "docSave"))
                tryVerify(() => !docSheet.visible, 5000)
            }
            // Opened again, each stored paper shows the reminder it was stored with.
            for (const [kind, label] of [[0, chosenLabel], [1, "افتراضي (قبل شهر)"]]) {
                const card = Tools.findOne(papers, "kindCard_" + kind)
                tryVerify(() => visibleRows(card, "paperRow").length === 1, 5000)
                clickSettled(visibleRows(card, "paperRow")[0])
                tryVerify(() => docSheet.opened, 5000)
                compare(reminder.currentText, label, "the stored paper of kind " + kind)
                keyClick(Qt.Key_Escape)
                tryVerify(() => !docSheet.visible, 5000)
            }
        }

        // With edits, the power of attorney and paper sheets and the attachment's data dialog ask
        // before Escape or a click on the dimmed page drops them; without, they close at once.
        // "متابعة التعديل" keeps what was typed, "تجاهل" closes and stores nothing.
        function test_6_sheets_ask_before_dropping_edits() {
            const content = root.Window.window.contentItem
            const person = openDetail(addClient("سامي", false))
            const poas = Tools.findOne(person, "poasSection")
            tryVerify(() => Tools.findOne(poas, "poasEmpty").visible, 5000)
            const sheet = poas.sheet
            const number = Tools.findOne(sheet, "poaNumberField")

            clickSettled(Tools.findOne(poas, "addPoa"))
            tryVerify(() => sheet.opened, 5000)
            keyClick(Qt.Key_Escape)
            tryVerify(() => !sheet.visible, 5000)
            verify(!sheet.discardOpen)

            clickSettled(Tools.findOne(poas, "addPoa"))
            tryVerify(() => sheet.opened, 5000)
            mouseClick(number)
            keyClick("7")
            compare(number.text, "7")
            keyClick(Qt.Key_Escape)
            Tools.answerDiscard(test, content, "متابعة التعديل")
            verify(sheet.opened)
            compare(number.text, "7")
            mouseClick(root, root.width / 2, 20)
            Tools.answerDiscard(test, content, "تجاهل")
            tryVerify(() => !sheet.visible, 5000)
            // A write on the way would have reached the list by now.
            Tools.settleDatabase(test, harness)
            compare(visibleRows(poas, "poaRow").length, 0)
            // Opened again for a new one, it starts empty and closes at once.
            clickSettled(Tools.findOne(poas, "addPoa"))
            tryVerify(() => sheet.opened, 5000)
            compare(number.text, "")
            mouseClick(root, root.width / 2, 20)
            tryVerify(() => !sheet.visible, 5000)
            person.destroy()

            const company = openDetail(addClient("شركة النور", true))
            tryVerify(() => Tools.findOne(company, "companyDocsSection") !== null, 5000)
            const papers = Tools.findOne(company, "companyDocsSection")
            tryVerify(() => Tools.findAll(papers, n => n.objectName.startsWith("kindCard_")).length === 11, 5000)
            const docSheet = papers.sheet
            clickSettled(Tools.findVisible(Tools.findOne(papers, "kindCard_0"), "addPaper"))
            tryVerify(() => docSheet.opened, 5000)
            const docNumber = Tools.findOne(docSheet, "docField_0")
            mouseClick(docNumber)
            keyClick("9")
            mouseClick(root, root.width / 2, 20)
            Tools.answerDiscard(test, content, "متابعة التعديل")
            compare(docNumber.text, "9")
            mouseClick(Tools.findOne(docSheet, "docSave"))
            tryVerify(() => !docSheet.visible, 5000)
            const card = Tools.findOne(papers, "kindCard_0")
            tryVerify(() => visibleRows(card, "paperRow").length === 1, 5000)

            // The stored paper: no edits, Escape closes it; an attachment's typed number is asked
            // about too, and "تجاهل" attaches the file without it.
            clickSettled(visibleRows(card, "paperRow")[0])
            tryVerify(() => docSheet.opened, 5000)
            keyClick(Qt.Key_Escape)
            tryVerify(() => !docSheet.visible, 5000)
            clickSettled(visibleRows(card, "paperRow")[0])
            tryVerify(() => docSheet.opened, 5000)
            const block = docSheet.attachments
            block.actions.choosePath(harness.writeFile("عقد.pdf", 100))
            tryVerify(() => block.dataDialog.opened, 5000)
            const attachmentNumber = Tools.findOne(block.dataDialog, "attachmentNumberField")
            mouseClick(attachmentNumber)
            keyClick("3")
            keyClick(Qt.Key_Escape)
            Tools.answerDiscard(test, content, "متابعة التعديل")
            verify(block.dataDialog.opened)
            compare(attachmentNumber.text, "3")
            mouseClick(root, root.width / 2, 20)
            Tools.answerDiscard(test, content, "تجاهل")
            tryVerify(() => !block.dataDialog.visible, 5000)
            tryVerify(() => visibleRows(docSheet, "attachmentRow").length === 1, 5000)
            compare(visibleRows(docSheet, "attachmentRow")[0].supportingText, "")
            verify(docSheet.opened, "the paper's sheet stays")
        }
    }
}
