import QtQuick
import QtTest
import Bervasto.Ui
import Bervasto.Shell
import Bervasto.Cases
import Bervasto.Clients
import "../../../support/qml/Tools.js" as Tools

// The clients list and editor; each test starts on an empty database of its own.
Item {
    id: root
    width: 412
    height: 860

    Component { id: listScreen; ClientsListScreen { anchors.fill: parent } }
    Component { id: editScreen; ClientEditScreen { anchors.fill: parent } }
    Component { id: caseEditScreen; CaseEditScreen { anchors.fill: parent } }
    Item { id: host; anchors.fill: parent }
    Component { id: wideHost; Item { width: 1920; height: 860 } }

    TestCase {
        id: test
        name: "Clients"
        when: windowShown

        // Right to left on the window, as the program's window is, so sheets and dialogs mirror.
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
                verify(item.grabToImage(result => {
                    done.saved = result.saveToFile(harness.screenshotDir + "/" + name + "-" + (dark ? "dark" : "light") + ".png")
                }))
                tryVerify(() => done.saved, 5000)
            }
            Theme.dark = false
        }

        function openEditor(recordId, presetType) {
            const screen = createTemporaryObject(editScreen, host, { recordId: recordId || "", presetType: presetType || "" })
            verify(screen)
            tryVerify(() => screen.editor.loaded, 5000)
            return screen
        }

        function cards(screen) {
            return Tools.findAll(screen, n => n.objectName === "clientCard" && n.visible)
        }

        function test_1_empty_list() {
            const screen = createTemporaryObject(listScreen, host)
            tryCompare(Tools.findOne(screen, "clientsCount"), "text", "٠ موكل", 5000)
            tryVerify(() => Tools.findOne(screen, "clientsEmpty").visible, 5000)
            shoot(screen, "clients-list-empty")
        }

        function test_2_blank_name_is_refused() {
            const editor = openEditor("")
            compare(Tools.findOne(editor, "appBar").title, "موكل جديد")
            compare(Tools.findOne(editor, "typeField").currentIndex, 0)
            verify(!Tools.findOne(editor, "companyFormField").visible)
            Tools.findOne(editor, "nameField").text = "   "
            mouseClick(Tools.findOne(editor, "saveButton"))
            compare(Tools.findOne(editor, "nameField").errorText, "الاسم مطلوب")
            shoot(editor, "client-edit-name-required")
        }

        // The error goes as soon as the name is typed.
        function test_2b_name_error_clears_while_typing() {
            const editor = openEditor("")
            mouseClick(Tools.findOne(editor, "saveButton"))
            const name = Tools.findOne(editor, "nameField")
            compare(name.errorText, "الاسم مطلوب")
            name.forceInputFocus()
            keyClick("a")
            compare(name.errorText, "")
        }

        // The company of test_3, stored through the editor.
        function addCompany() {
            const editor = openEditor("", "company")
            compare(Tools.findOne(editor, "typeField").currentIndex, 1)
            verify(Tools.findOne(editor, "companyFormField").visible)
            verify(Tools.findOne(editor, "contactPersonField").visible)
            verify(Tools.findOne(editor, "contactPhoneField").visible)
            Tools.findOne(editor, "nameField").text = "  شركة النور  "
            Tools.findOne(editor, "phoneField").text = "0100 123"
            Tools.pickByClick(test, Tools.findOne(editor, "companyFormField"), 2)
            Tools.findOne(editor, "contactPersonField").text = "هالة"
            shoot(editor, "client-edit-company")
            mouseClick(Tools.findOne(editor, "saveButton"))
            tryCompare(editor.notes, "currentText", "تمت الإضافة", 5000)
            editor.destroy()
        }

        function test_3_company_from_the_preset() {
            addCompany()
            const screen = createTemporaryObject(listScreen, host)
            tryCompare(Tools.findOne(screen, "clientsCount"), "text", "١ موكل", 5000)
            tryVerify(() => cards(screen).length === 1, 5000)
            const card = cards(screen)[0]
            compare(Tools.findOne(card, "clientInitial").text, "ش")
            compare(Tools.findOne(card, "clientPhone").text, "٠١٠٠ ١٢٣")
            compare(Tools.findOne(card, "clientCases").text, "لا توجد دعاوى")
            verify(Tools.findAll(card, n => n.text === "شركة" && n.visible).length > 0)
        }

        function test_4_cases_count_search_and_edit() {
            addCompany()
            const first = createTemporaryObject(listScreen, host)
            tryVerify(() => first.clients.count === 1, 5000)
            const clientId = first.clients.get(0).clientId
            first.destroy()
            // Three cases of that client through the case editor's client choice.
            for (let i = 0; i < 3; ++i) {
                const caseEditor = createTemporaryObject(caseEditScreen, host)
                tryVerify(() => caseEditor.editor.loaded, 5000)
                const clientField = Tools.findOne(caseEditor, "clientField")
                tryVerify(() => clientField.count === 2, 5000)
                if (i % 2 === 0)
                    Tools.pickByClick(test, clientField, 1)
                else
                    Tools.pickByKeys(test, clientField, 1)
                compare(caseEditor.editor.form.clientId, clientId)
                mouseClick(Tools.findOne(caseEditor, "saveButton"))
                tryCompare(caseEditor.notes, "currentText", "تمت الإضافة", 5000)
                caseEditor.destroy()
            }
            const second = openEditor("")
            Tools.findOne(second, "nameField").text = "سامي"
            mouseClick(Tools.findOne(second, "saveButton"))
            tryCompare(second.notes, "currentText", "تمت الإضافة", 5000)
            second.destroy()

            const screen = createTemporaryObject(listScreen, host)
            const count = Tools.findOne(screen, "clientsCount")
            tryCompare(count, "text", "٢ موكل", 5000)
            tryVerify(() => cards(screen).some(c => Tools.findOne(c, "clientCases").text === "٣ دعاوى"), 5000)
            // The individual without a phone has no copy button.
            const sami = () => cards(screen).filter(c => Tools.findOne(c, "clientInitial").text === "س")[0]
            tryVerify(() => sami() !== undefined, 5000)
            verify(!Tools.findOne(sami(), "copyPhone").visible)
            shoot(screen, "clients-list")

            const search = Tools.findOne(screen, "clientsSearchField")
            search.text = "0100"
            tryCompare(count, "text", "١ موكل", 5000)
            search.text = "لا أحد"
            tryCompare(count, "text", "٠ موكل", 5000)
            tryVerify(() => Tools.findOne(screen, "clientsEmpty").visible, 5000)
            search.text = ""
            tryCompare(count, "text", "٢ موكل", 5000)

            // Copying puts the phone as stored on the clipboard.
            const companyCard = () => cards(screen).filter(c => Tools.findOne(c, "clientInitial").text === "ش")[0]
            tryVerify(() => companyCard() !== undefined && Tools.findOne(companyCard(), "copyPhone") !== null, 5000)
            Tools.click(test, () => companyCard() && Tools.findOne(companyCard(), "copyPhone"), "copyPhone")
            compare(Clipboard.text(), "0100 123")
            tryCompare(screen.notes, "currentText", "تم نسخ الرقم", 5000)
            screen.destroy()

            const editor = openEditor(clientId)
            compare(Tools.findOne(editor, "appBar").title, "تعديل الموكل")
            compare(Tools.findOne(editor, "nameField").text, "شركة النور")
            mouseClick(Tools.findAll(Tools.findOne(editor, "typeField"), n => n.selected !== undefined && n.index === 0)[0])
            verify(!Tools.findOne(editor, "contactPersonField").visible)
            mouseClick(Tools.findOne(editor, "saveButton"))
            tryCompare(editor.notes, "currentText", "تم الحفظ", 5000)
            shoot(editor, "client-edit-existing")
        }

        // A case given to a client while the list is on show counts on the client's card at once.
        function test_4c_case_count_follows_a_new_case() {
            const editor = openEditor("")
            Tools.findOne(editor, "nameField").text = "سامي"
            mouseClick(Tools.findOne(editor, "saveButton"))
            tryCompare(editor.notes, "currentText", "تمت الإضافة", 5000)
            editor.destroy()
            const screen = createTemporaryObject(listScreen, host)
            tryVerify(() => screen.clients.count === 1, 5000)
            const casesText = () => cards(screen).map(c => Tools.findOne(c, "clientCases").text).join()
            tryVerify(() => casesText() === "لا توجد دعاوى", 5000, casesText())
            for (const shown of ["دعوى واحدة", "دعويان"]) {
                const caseEditor = createTemporaryObject(caseEditScreen, host)
                tryVerify(() => caseEditor.editor.loaded, 5000)
                caseEditor.editor.form.clientId = screen.clients.get(0).clientId
                mouseClick(Tools.findOne(caseEditor, "saveButton"))
                tryCompare(caseEditor.notes, "currentText", "تمت الإضافة", 5000)
                caseEditor.destroy()
                tryVerify(() => casesText() === shown, 5000, casesText())
            }
        }

        // A search that shares little with the last list, and its clear, keep the cards on show:
        // each takes the row at its place, with that row's values.
        function test_4a_a_search_keeps_the_cards_on_show() {
            for (const name of ["أحمد", "بسمة", "جمال"]) {
                const editor = openEditor("")
                Tools.findOne(editor, "nameField").text = name
                mouseClick(Tools.findOne(editor, "saveButton"))
                tryCompare(editor.notes, "currentText", "تمت الإضافة", 5000)
                editor.destroy()
            }
            const screen = createTemporaryObject(listScreen, host)
            const list = Tools.findOne(screen, "clientsListView")
            tryVerify(() => list.count === 3 && list.visible, 5000)
            const names = () => [...Array(list.count).keys()].map(i => list.itemAtIndex(i) ? list.itemAtIndex(i).name : null)
            tryVerify(() => names().every(n => n !== null), 5000)
            const all = names()
            compare(all.slice().sort(), ["أحمد", "بسمة", "جمال"])
            const before = [0, 1, 2].map(i => list.itemAtIndex(i))
            const field = Tools.findOne(screen, "clientsSearchField")
            for (const [text, shown] of [[all[2], [all[2]]], [all[1], [all[1]]], ["", all]]) {
                field.text = text
                // The view lays its rows out at its next polish.
                tryVerify(() => JSON.stringify(names()) === JSON.stringify(shown), 5000, text)
                verify(before.indexOf(list.itemAtIndex(0)) >= 0, "the first card was made again for " + text)
                compare(Tools.findOne(list.itemAtIndex(0), "clientInitial").text, shown[0][0])
            }
        }

        // The kept search text is not cleared by opening the list again.
        function test_4b_kept_search_shows_in_the_field() {
            addCompany()
            const first = createTemporaryObject(listScreen, host)
            tryCompare(Tools.findOne(first, "clientsCount"), "text", "١ موكل", 5000)
            Tools.findOne(first, "clientsSearchField").text = "لا أحد"
            tryCompare(Tools.findOne(first, "clientsCount"), "text", "٠ موكل", 5000)
            first.destroy()
            const again = createTemporaryObject(listScreen, host)
            compare(Tools.findOne(again, "clientsSearchField").text, "لا أحد")
            tryCompare(Tools.findOne(again, "clientsCount"), "text", "٠ موكل", 5000)
        }

        function test_5_back_with_changes_asks_first() {
            const editor = openEditor("")
            Tools.findOne(editor, "nameField").text = "ن"
            editor.goBack()
            verify(editor.discardOpen)
            const overlay = root.Window.window.contentItem
            const dialog = Tools.findAll(overlay, n => n.title === "تجاهل التغييرات؟")[0]
            tryVerify(() => dialog.visible)
            Tools.answerDiscard(test, overlay, "متابعة التعديل")
            tryVerify(() => !editor.discardOpen)
            compare(Tools.findOne(editor, "nameField").text, "ن")
        }
    
        // On a wide window the search field, the count and the cards make one centred column of
        // the readable width: the same left and right edges.
        function test_6_search_field_lines_up_with_the_cards() {
            harness.writeClient("Samir Haddad", "0100")
            const wide = createTemporaryObject(wideHost, root)
            const screen = createTemporaryObject(listScreen, wide, { "anchors.fill": wide })
            tryVerify(() => cards(screen).length === 1, 5000)
            const field = Tools.findOne(screen, "clientsSearchField")
            const card = cards(screen)[0]
            const f = field.mapToItem(screen, 0, 0)
            const c = card.mapToItem(screen, 0, 0)
            verify(card.width <= Theme.readableWidth, "card " + card.width)
            fuzzyCompare(field.width, card.width, 1)
            fuzzyCompare(f.x, c.x, 1)
            fuzzyCompare(c.x, (screen.width - card.width) / 2, 1)
            const count = Tools.findOne(screen, "clientsCount")
            fuzzyCompare(count.mapToItem(screen, 0, 0).x + count.width, c.x + card.width, 1)
        }
    }
}
