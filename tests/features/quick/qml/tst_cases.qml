import QtQuick
import QtTest
import Bervasto.Ui
import Bervasto.Shell
import Bervasto.Cases
import Bervasto.Clients
import Bervasto.Navigation
import "../../../support/qml/Tools.js" as Tools

// The case list, editor and picker; each test starts on an empty database of its own.
Item {
    id: root
    width: 412
    height: 860

    Component { id: listScreen; CasesListScreen { anchors.fill: parent } }
    Component { id: editScreen; CaseEditScreen { anchors.fill: parent } }
    Component { id: clientScreen; ClientEditScreen { anchors.fill: parent } }
    Component { id: clientChoices; ClientChoices {} }
    Item { id: host; anchors.fill: parent }

    TestCase {
        id: test
        name: "Cases"
        when: windowShown

        // Right to left on the window, as the program's window is, so sheets and dialogs mirror.
        function initTestCase() {
            verify(Rtl.apply(root.Window.window))
        }

        function init() {
            Theme.dark = false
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

        function openEditor(recordId) {
            const screen = createTemporaryObject(editScreen, host, { recordId: recordId || "" })
            verify(screen)
            tryVerify(() => screen.editor.loaded, 5000)
            return screen
        }

        // Stores a case through the editor's form and waits for its note.
        function addCase(values) {
            const screen = openEditor("")
            for (const key in values)
                screen.editor.form[key] = values[key]
            mouseClick(Tools.findOne(screen, "saveButton"))
            tryCompare(screen.notes, "currentText", "تمت الإضافة", 5000)
            return screen
        }

        // The four cases the list, search, filter and picker tests look for.
        function addFourCases() {
            addCase({ fileNumber: "45", caseNumber: " 123 ", year: "2019", subject: "إيجار شقة" }).destroy()
            addCase({ caseNumber: "512", court: 3, caseType: 18 }).destroy()
            addCase({ subject: "نزاع 12", court: 4 }).destroy()
            addCase({ caseNumber: "77", subject: "بيع" }).destroy()
        }

        // Stores a client through its editor.
        function addClient(name) {
            const form = createTemporaryObject(clientScreen, host, { recordId: "" })
            tryVerify(() => form.editor.loaded, 5000)
            Tools.findOne(form, "nameField").text = name
            mouseClick(Tools.findOne(form, "saveButton"))
            tryCompare(form.notes, "currentText", "تمت الإضافة", 5000)
            form.destroy()
        }

        function cardTitles(screen) {
            return Tools.findAll(screen, n => n.objectName === "caseTitle" && n.visible).map(n => n.text)
        }

        function test_1_empty_list_shows_the_empty_view() {
            const screen = createTemporaryObject(listScreen, host)
            tryCompare(Tools.findOne(screen, "casesCount"), "text", "٠ دعوى", 5000)
            tryVerify(() => Tools.findOne(screen, "casesEmpty").visible, 5000)
            shoot(screen, "cases-list-empty")
        }

        function test_2_case_made_in_the_editor_shows_in_the_list() {
            const editor = openEditor("")
            compare(Tools.findOne(editor, "appBar").title, "دعوى جديدة")
            const fileNumber = Tools.findOne(editor, "fileNumberField")
            tryVerify(() => fileNumber.input.activeFocus)
            keyClick("4"); keyClick("5")
            const caseNumber = Tools.findOne(editor, "caseNumberField")
            caseNumber.text = " 123 "
            Tools.findOne(editor, "yearField").text = "2019"
            Tools.findOne(editor, "subjectField").text = "إيجار شقة"
            shoot(editor, "case-edit-new")
            mouseClick(Tools.findOne(editor, "saveButton"))
            tryCompare(editor.notes, "currentText", "تمت الإضافة", 5000)
            editor.destroy()

            const screen = createTemporaryObject(listScreen, host)
            tryCompare(Tools.findOne(screen, "casesCount"), "text", "١ دعوى", 5000)
            tryVerify(() => cardTitles(screen).length === 1)
            compare(cardTitles(screen)[0], "دعوى ١٢٣ لسنة ٢٠١٩")
        }

        function test_3_search_and_filter() {
            addFourCases()
            const screen = createTemporaryObject(listScreen, host)
            const count = Tools.findOne(screen, "casesCount")
            tryCompare(count, "text", "٤ دعوى", 5000)

            const search = Tools.findOne(screen, "casesSearchField")
            search.text = "  12 "
            tryCompare(count, "text", "٣ دعوى", 5000)
            search.text = "١٢"
            tryCompare(count, "text", "٠ دعوى", 5000)
            verify(Tools.findOne(screen, "casesEmpty").visible)
            search.text = ""
            tryCompare(count, "text", "٤ دعوى", 5000)

            screen.openFilter()
            // Cassation, then the state council: only the second stays.
            const chips = name => Tools.findAll(root.Window.window.contentItem, n => n.objectName === name)[0]
            tryVerify(() => chips("courtChip_3") !== undefined, 5000)
            verify(!chips("filterClear").visible)
            Tools.click(test, chips("courtChip_3"))
            tryCompare(count, "text", "١ دعوى", 5000)
            verify(chips("filterClear").visible)
            Tools.click(test, chips("courtChip_4"))
            tryCompare(count, "text", "١ دعوى", 5000)
            verify(!chips("courtChip_3").checked)
            verify(chips("courtChip_4").checked)
            tryVerify(() => cardTitles(screen)[0] === "دعوى")
            shoot(root.Window.window.contentItem, "cases-filter-sheet")
            Tools.click(test, chips("courtChip_4"))
            tryCompare(count, "text", "٤ دعوى", 5000)
            // The criminal chip finds the case of that older type.
            Tools.click(test, chips("typeChip_18"))
            tryCompare(count, "text", "١ دعوى", 5000)
            tryVerify(() => cardTitles(screen)[0] === "دعوى ٥١٢")
            Tools.click(test, chips("filterClear"))
            tryCompare(count, "text", "٤ دعوى", 5000)
            tryVerify(() => !chips("filterClear").visible)
            shoot(screen, "cases-list")
        }

        function test_4_edit_shows_the_saved_note() {
            addFourCases()
            const list = createTemporaryObject(listScreen, host)
            tryVerify(() => list.cases.count === 4, 5000)
            const id = list.cases.get(0).caseId
            list.destroy()
            const editor = openEditor(id)
            compare(editor.editor.isNew, false)
            compare(Tools.findOne(editor, "appBar").title, "تعديل الدعوى")
            verify(!editor.editor.dirty)
            editor.editor.form.status = 1
            mouseClick(Tools.findOne(editor, "saveButton"))
            tryCompare(editor.notes, "currentText", "تم الحفظ", 5000)
            shoot(editor, "case-edit-existing")
        }

        function test_5_back_with_changes_asks_first() {
            const editor = openEditor("")
            editor.goBack() // untouched: leaves at once, no question
            verify(!editor.discardOpen)
            Tools.findOne(editor, "opponentField").text = "x"
            editor.goBack()
            verify(editor.discardOpen)
            editor.goBack() // no second question
            const dialog = Tools.findAll(root.Window.window.contentItem, n => n.title === "تجاهل التغييرات؟")[0]
            verify(dialog)
            tryVerify(() => dialog.visible)
            shoot(root.Window.window.contentItem, "case-edit-discard")
            Tools.answerDiscard(test, root.Window.window.contentItem, "متابعة التعديل")
            tryVerify(() => !editor.discardOpen)
            compare(Tools.findOne(editor, "opponentField").text, "x")
        }

        function test_6_picker_returns_a_case_or_nothing() {
            addFourCases()
            let result = "unset"
            CasePicking.pickCase(host).then(id => { result = id })
            const overlay = root.Window.window.contentItem
            const sheet = () => Tools.findAll(overlay, n => n.objectName === "pickerSearchField")[0]
            tryVerify(() => sheet() !== undefined && sheet().visible, 5000)
            const rows = () => Tools.findAll(overlay, n => n.objectName === "pickerRow" && n.visible)
            tryVerify(() => rows().length === 4, 5000)
            // Arabic-Indic digits match the titles; Latin ones only subjects and client names.
            sheet().text = "١٢"
            tryVerify(() => rows().length === 2)
            sheet().text = "12"
            tryVerify(() => rows().length === 1)
            compare(rows()[0].headline, "دعوى")
            sheet().text = "١٢٣"
            tryVerify(() => rows().length === 1)
            compare(rows()[0].headline, "دعوى ١٢٣ لسنة ٢٠١٩")
            shoot(root.Window.window.contentItem, "case-picker")
            Tools.click(test, rows()[0])
            tryVerify(() => result !== "unset", 5000)
            verify(result.length > 0)

            result = "unset"
            CasePicking.pickCase(host).then(id => { result = id })
            tryVerify(() => sheet() !== undefined && sheet().visible, 5000)
            sheet().text = "لا شيء يطابق"
            tryVerify(() => Tools.findAll(overlay, n => n.objectName === "pickerEmpty" && n.visible).length === 1)
            keyClick(Qt.Key_Escape)
            tryVerify(() => result !== "unset", 5000)
            compare(result, null)
        }
    
        function test_7_kept_query_shows_in_the_field() {
            addFourCases()
            const first = createTemporaryObject(listScreen, host)
            Tools.findOne(first, "casesSearchField").text = "512"
            tryCompare(Tools.findOne(first, "casesCount"), "text", "١ دعوى", 5000)
            first.destroy()
            const again = createTemporaryObject(listScreen, host)
            compare(Tools.findOne(again, "casesSearchField").text, "512")
            tryCompare(Tools.findOne(again, "casesCount"), "text", "١ دعوى", 5000)
            Tools.findOne(again, "casesSearchField").text = ""
            tryCompare(Tools.findOne(again, "casesCount"), "text", "٤ دعوى", 5000)
        }

        // Stores a client through its editor: a new one for "", else the one of that id.
        function saveClient(recordId, name) {
            const form = createTemporaryObject(clientScreen, host, { recordId: recordId })
            tryVerify(() => form.editor.loaded, 5000)
            Tools.findOne(form, "nameField").text = name
            mouseClick(Tools.findOne(form, "saveButton"))
            tryVerify(() => form.notes.currentText !== "", 5000)
            form.destroy()
        }

        // Adds a client and waits until it is listed; its id.
        function addListedClient(name) {
            saveClient("", name)
            const clients = createTemporaryObject(clientChoices, host)
            const idOf = () => {
                for (let i = 0; i < clients.count; ++i)
                    if (clients.get(i).name === name)
                        return clients.get(i).clientId
                return ""
            }
            tryVerify(() => idOf() !== "", 5000)
            return idOf()
        }

        // A client renamed while a case form is open shows under its new name in the form's choice.
        function test_8_client_choice_follows_a_rename() {
            const optionLabels = screen => screen.clientOptions.map(o => o.label)
            const clientId = addListedClient("Nour")
            const editor = openEditor("")
            tryVerify(() => optionLabels(editor).indexOf("Nour") >= 0, 5000)
            const count = editor.clientOptions.length
            saveClient(clientId, "Nour Two")
            tryVerify(() => optionLabels(editor).indexOf("Nour Two") >= 0, 5000)
            compare(editor.clientOptions.length, count)
            verify(optionLabels(editor).indexOf("Nour") < 0)
        }

        // A card shows its client's name and follows a rename; a case added while the list is on
        // show comes with its client's name.
        function test_8a_cards_follow_client_names() {
            const clientId = addListedClient("Nour")
            addCase({ caseNumber: "1", clientId: clientId }).destroy()
            const screen = createTemporaryObject(listScreen, host)
            const names = () => JSON.stringify(Tools.findAll(screen, n => n.objectName === "caseCard" && n.visible)
                                               .map(card => card.clientName))
            tryVerify(() => names() === JSON.stringify(["Nour"]), 5000, names())
            saveClient(clientId, "Nour Two")
            tryVerify(() => names() === JSON.stringify(["Nour Two"]), 5000, names())
            addCase({ caseNumber: "2", clientId: clientId }).destroy()
            tryVerify(() => names() === JSON.stringify(["Nour Two", "Nour Two"]), 5000, names())
        }

        // The drop-down shows the client that will be saved, also after a pick and after the list
        // of clients changes; an id no live client has shows no selection.
        function test_9_client_choice_shows_what_is_saved() {
            addClient("Bassem")
            const editor = openEditor("")
            const field = Tools.findOne(editor, "clientField")
            tryVerify(() => field.count === 2, 5000)
            Tools.pickByClick(test, field, 1)
            const chosen = editor.editor.form.clientId
            verify(chosen.length > 0)
            compare(field.currentText, "Bassem")
            // "Adel" sorts before "Bassem": the rows move under the drop-down.
            addClient("Adel")
            tryVerify(() => field.count === 3, 5000)
            compare(editor.editor.form.clientId, chosen)
            compare(field.currentText, "Bassem")
            editor.editor.form.clientId = "gone"
            compare(field.currentIndex, -1)
            compare(field.currentText, "")
        }

        // A number that names no court leaves the stored court as it was.
        function test_10_out_of_range_court_is_ignored() {
            const editor = openEditor("")
            editor.editor.form.court = 3
            editor.editor.form.court = 99
            compare(editor.editor.form.court, 3)
        }

        // A card opens the case's encoded location, not a joined string.
        function test_11_card_opens_the_encoded_location() {
            addCase({ caseNumber: "9" }).destroy()
            const screen = createTemporaryObject(listScreen, host)
            tryVerify(() => Tools.findAll(screen, n => n.objectName === "caseCard" && n.visible).length === 1, 5000)
            const card = Tools.findAll(screen, n => n.objectName === "caseCard" && n.visible)[0]
            Tools.click(test, card)
            tryCompare(Router, "location", Locations.caseDetail(card.caseId), 5000)
            compare(Router.location, Locations.caseDetail(card.caseId))
            Router.go("/")
        }

        // Rows built after the list's first frame (scrolled into view) appear at once.
        function test_12_rows_scrolled_into_view_appear_at_once() {
            for (let i = 0; i < 14; ++i)
                addCase({ caseNumber: String(100 + i) }).destroy()
            const screen = createTemporaryObject(listScreen, host)
            const list = Tools.findOne(screen, "casesListView")
            tryVerify(() => list.count === 14 && list.visible, 5000)
            verify(list.itemAtIndex(13) === null)
            wait(50)
            list.positionViewAtEnd()
            const last = list.itemAtIndex(13)
            verify(last)
            verify(!last.animates)
            verify(!last.running)
        }

        // A search that shares little with the last list, and its clear, keep the cards on show:
        // each takes the row at its place, with that row's values.
        function test_12a_a_search_keeps_the_cards_on_show() {
            addFourCases()
            const screen = createTemporaryObject(listScreen, host)
            const list = Tools.findOne(screen, "casesListView")
            tryVerify(() => list.count === 4 && list.visible, 5000)
            const titles = () => [...Array(list.count).keys()].map(i => list.itemAtIndex(i) ? list.itemAtIndex(i).title : null)
            const all = ["دعوى", "دعوى ١٢٣ لسنة ٢٠١٩", "دعوى ٥١٢", "دعوى ٧٧"]
            tryVerify(() => JSON.stringify(titles()) === JSON.stringify(all), 5000)
            const before = [0, 1, 2, 3].map(i => list.itemAtIndex(i))
            const field = Tools.findOne(screen, "casesSearchField")
            for (const [text, shown] of [["123", ["دعوى ١٢٣ لسنة ٢٠١٩"]], ["77", ["دعوى ٧٧"]], ["", all]]) {
                field.text = text
                // The view lays its rows out at its next polish.
                tryVerify(() => JSON.stringify(titles()) === JSON.stringify(shown), 5000, text)
                verify(before.indexOf(list.itemAtIndex(0)) >= 0, "the first card was made again for " + text)
                compare(Tools.findOne(list.itemAtIndex(0), "caseTitle").text, shown[0])
            }
        }

        // Closing the window with changes asks first; "متابعة التعديل" keeps the window open.
        function test_13_closing_the_window_asks_first() {
            const editor = openEditor("")
            Tools.findOne(editor, "opponentField").text = "x"
            const window = root.Window.window
            window.close()
            verify(window.visible)
            verify(editor.discardOpen)
            const dialog = Tools.findAll(window.contentItem, n => n.title === "تجاهل التغييرات؟")[0]
            tryVerify(() => dialog.visible)
            Tools.answerDiscard(test, root.Window.window.contentItem, "متابعة التعديل")
            tryVerify(() => !editor.discardOpen)
            verify(window.visible)
        }

        // The picker's cases do not hang on the clients: when only their query fails, the cases
        // still list, the client names left out.
        function test_15_picker_lists_cases_when_the_clients_fail() {
            addClient("Nour")
            const clients = createTemporaryObject(clientChoices, host)
            tryVerify(() => clients.count === 1, 5000)
            addCase({ caseNumber: "9", clientId: clients.get(0).clientId }).destroy()
            addCase({ caseNumber: "10" }).destroy()
            const overlay = root.Window.window.contentItem
            const rows = () => Tools.findAll(overlay, n => n.objectName === "pickerRow" && n.visible)
            const errors = () => Tools.findAll(overlay, n => n.objectName === "pickerError" && n.visible)
            const field = () => Tools.findAll(overlay, n => n.objectName === "pickerSearchField" && n.visible)[0]
            let result = "unset"
            CasePicking.pickCase(host).then(id => { result = id })
            tryVerify(() => rows().length === 2, 5000)
            verify(rows().some(r => r.supportingText.indexOf("Nour") >= 0))
            keyClick(Qt.Key_Escape)
            tryVerify(() => result !== "unset", 5000)

            harness.breakTable("clients")
            result = "unset"
            CasePicking.pickCase(host).then(id => { result = id })
            tryVerify(() => field() !== undefined, 5000)
            tryVerify(() => rows().length === 2 && rows().every(r => r.supportingText.indexOf("Nour") < 0), 5000)
            compare(errors().length, 0)
            field().text = "١٠"
            tryVerify(() => rows().length === 1)
            Tools.click(test, rows()[0])
            tryVerify(() => result !== "unset", 5000)
            verify(result.length > 0)
        }

        // A failing query replaces the list with its error, also after a list was shown.
        function test_14_failure_replaces_a_shown_list() {
            addFourCases()
            const screen = createTemporaryObject(listScreen, host)
            tryCompare(Tools.findOne(screen, "casesCount"), "text", "٤ دعوى", 5000)
            harness.breakTable("cases")
            Tools.findOne(screen, "casesSearchField").text = "1"
            const error = Tools.findOne(screen, "casesError")
            tryVerify(() => error.visible && error.text.length > 0, 5000)
            // SQLite's English text never stands alone: the Arabic line is above it.
            const title = Tools.findOne(screen, "casesErrorTitle")
            verify(title.visible)
            compare(title.text, "تعذّرت قراءة البيانات")
            verify(title.mapToItem(screen, 0, 0).y < error.mapToItem(screen, 0, 0).y)
            verify(!Tools.findOne(screen, "casesListView").visible)
            verify(!Tools.findOne(screen, "casesCount").visible)
        }

        // A store that fails leaves the editor open with what was typed and says so.
        function test_15_a_failed_save_keeps_the_editor_and_says_so() {
            const editor = openEditor("")
            Tools.findOne(editor, "caseNumberField").text = "77"
            harness.breakTable("cases")
            mouseClick(Tools.findOne(editor, "saveButton"))
            tryCompare(editor.notes, "currentText", "تعذّر الحفظ", 5000)
            verify(editor.visible)
            compare(Tools.findOne(editor, "caseNumberField").text, "77")
            tryVerify(() => Tools.findOne(editor, "saveButton").enabled, 5000, "another try is possible")
            shoot(editor, "case-edit-save-failed")
        }
    }
}
