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
            Tools.findOne(sheet, "docField_0").text = "  98765 "
            sheet.editor.setDate(10, localDay(3))
            verify(Tools.findOne(sheet, "docField_10").text.startsWith("تاريخ الانتهاء: "))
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
            tryVerify(() => block.deleteDialog.opened, 5000)
            block.deleteDialog.reject()
            tryVerify(() => !block.deleteDialog.visible, 5000)
            compare(visibleRows(sheet, "attachmentRow").length, 1)
            mouseClick(Tools.findOne(attachment, "attachmentDelete"))
            tryVerify(() => block.deleteDialog.opened, 5000)
            block.deleteDialog.accept()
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
            Tools.findOne(sheet, "poaTypeField").activated(1)
            Tools.findOne(sheet, "poaOfficeField").text = "الشهر العقاري"
            sheet.editor.setDate(new Date(1980, 0, 1))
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
            dialog.reject()
            tryVerify(() => !dialog.visible, 5000)
        }
    }
}
