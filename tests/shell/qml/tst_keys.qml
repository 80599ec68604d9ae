import QtQuick
import QtTest
import Bervasto.Ui
import Bervasto.Shell
import Bervasto.Navigation
import "../../support/qml/Tools.js" as Tools

// The program's screens by keyboard and on a wide window: Tab goes through the shell's
// destinations and the menu tab's rows in the order they show; Ctrl+S saves an open editor and
// Escape leaves it through its question; forms and lists keep a readable width, centred.
Item {
    id: root
    width: 1600
    height: 900

    AppNavigator {
        id: navigator
        anchors.fill: parent
    }

    TestCase {
        name: "Keys"
        when: windowShown

        function initTestCase() {
            verify(Rtl.apply(root.Window.window))
        }

        function init() {
            root.width = 1600
            root.height = 900
            Router.go("/")
            settle()
            navigator.forceActiveFocus()
        }

        function settle() {
            tryCompare(navigator, "busy", false)
            compare(navigator.depth, Router.depth)
        }

        function current() { return navigator.currentItem }
        function focused() { return root.Window.activeFocusItem }

        function label(item) {
            if (!item)
                return ""
            if (item.headline !== undefined)
                return item.headline
            if (item.modelData !== undefined && item.modelData.label !== undefined)
                return item.modelData.label
            return item.Accessible.name || item.objectName
        }

        function test_tab_goes_through_the_shell_and_the_menu_in_order() {
            const shell = current()
            shell.currentIndex = 3
            tryVerify(() => shell.currentTab && shell.currentTab.appBar)
            const seen = []
            for (let i = 0; i < 16; ++i) {
                keyClick(Qt.Key_Tab)
                seen.push(label(focused()))
            }
            compare(seen, ["الرئيسية", "الدعاوى", "المهام", "القائمة",
                           "الموكلون", "الشركات", "مميزة", "التقويم", "المحاضر", "المحضرون", "التقارير",
                           "الإشعارات", "النسخ الاحتياطي", "الإعدادات", "عن البرنامج", "أبلغ عن مشكلة"])
            // Enter opens the focused row's screen.
            keyClick(Qt.Key_Return)
            settle()
            compare(current().title, "أبلغ عن مشكلة")
            keyClick(Qt.Key_Escape)
            settle()
            verify(current() === shell)
        }

        function test_menu_rows_keep_a_readable_width_centred() {
            const shell = current()
            shell.currentIndex = 3
            tryVerify(() => shell.currentTab && shell.currentTab.appBar)
            const rows = Tools.findAll(shell.currentTab, n => n.objectName === "menuRow")
            compare(rows.length, 12)
            const body = shell.currentTab
            for (const row of rows) {
                compare(row.width, 840)
                const x = row.mapToItem(body, 0, 0).x
                fuzzyCompare(x, (body.width - 840) / 2, 1)
            }
        }

        function test_an_editor_keeps_a_readable_width_saves_on_ctrl_s_and_asks_on_escape() {
            Router.go("/clients")
            settle()
            Router.push("/clients/new")
            settle()
            const editor = current()
            tryVerify(() => editor.editor && editor.editor.loaded, 5000)
            const name = Tools.findOne(editor, "nameField")
            tryVerify(() => name.width > 0)
            compare(name.width, 840)
            fuzzyCompare(name.mapToItem(editor, 0, 0).x, (editor.width - 840) / 2, 1)

            // Escape with changes asks first; Escape again closes the question and stays.
            name.forceInputFocus()
            keyClick(Qt.Key_A)
            tryVerify(() => editor.editor.dirty)
            keyClick(Qt.Key_Escape)
            tryVerify(() => editor.discardOpen)
            keyClick(Qt.Key_Escape)
            tryVerify(() => !editor.discardOpen)
            compare(current(), editor)
            // The question's exit animation.
            wait(300)

            // Ctrl+S saves, as the check does: the editor closes and the list notes it.
            name.forceInputFocus()
            keySequence(StandardKey.Save)
            tryCompare(Router, "depth", 1, 5000)
            settle()
            tryCompare(current().notes, "currentText", "تمت الإضافة", 5000)
        }

        // The theme's settings as the screens show them: the menu's bar keeps its colour with the
        // rows scrolled under it and its title at the start; the editor's fields are filled, with
        // 12 px corners and no border line, and not dense.
        function test_screens_show_the_theme_settings() {
            root.width = 800
            root.height = 400
            const shell = current()
            shell.currentIndex = 3
            tryVerify(() => shell.currentTab && shell.currentTab.appBar)
            const bar = shell.currentTab.appBar
            const title = Tools.findOne(bar, "appBarTitle")
            compare(title.effectiveHorizontalAlignment, Text.AlignRight)
            const list = Tools.findOne(shell.currentTab, "menuList")
            compare(bar.scrollTarget, list)
            list.contentY = 200
            verify(bar.scrolledUnder)
            compare(bar.color, Theme.surface)

            Router.push("/cases/new")
            settle()
            const editor = current()
            tryVerify(() => editor.editor && editor.editor.loaded, 5000)
            const fields = Tools.findAll(editor, n => n.borderLine !== undefined && n.container !== undefined)
            verify(fields.length >= 11, "fields: " + fields.length)
            for (const field of fields) {
                compare(field.container.radius, 12)
                verify(!field.borderLine.visible)
                compare(field.container.color, Theme.surfaceContainerHighest)
                verify(field.container.height >= 56)
            }
        }

        function test_list_cards_keep_a_readable_width_centred() {
            Router.go("/clients")
            settle()
            Router.push("/clients/new")
            settle()
            const editor = current()
            tryVerify(() => editor.editor && editor.editor.loaded, 5000)
            Tools.findOne(editor, "nameField").text = "سمير"
            mouseClick(Tools.findOne(editor, "saveButton"))
            tryCompare(Router, "depth", 1, 5000)
            settle()
            const list = current()
            tryVerify(() => Tools.findAll(list, n => n.objectName === "clientCard" && n.visible).length > 0, 5000)
            const card = Tools.findAll(list, n => n.objectName === "clientCard" && n.visible)[0]
            compare(card.width, 840)
            fuzzyCompare(card.mapToItem(list, 0, 0).x + 420, list.width / 2, 1)
            const search = Tools.findOne(list, "clientsSearchField")
            compare(search.width, 840)
            // A narrow window keeps the whole width.
            root.width = 600
            tryCompare(card, "width", 600 - 32)
        }
    }
}
