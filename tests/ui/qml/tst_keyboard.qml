import QtQuick
import QtQuick.Layouts
import QtTest
import Bervasto.Ui
import "../../support/qml/Tools.js" as Tools

// Keyboard use of the components: Tab reaches every control in the order it shows, cards and list
// rows included; Enter presses the focused control; keyboard focus is drawn with a ring that hover
// never shows; icon buttons show their tooltip on hover; Ctrl+S presses the save action of the page
// or the open sheet; Escape closes a sheet or dialog.
Item {
    id: root
    width: 600
    height: 700

    property var pressed: []

    Component {
        id: formComponent
        ColumnLayout {
            width: 400
            spacing: 4
            AppBar {
                id: bar
                Layout.fillWidth: true
                title: "دعوى جديدة"
                showBack: true
                onBackClicked: root.pressed = root.pressed.concat(["back"])
                IconButton {
                    objectName: "save"
                    iconName: "check"
                    toolTip: "حفظ"
                    onClicked: root.pressed = root.pressed.concat(["save"])
                }
            }
            FilledTextField { objectName: "number"; Layout.fillWidth: true; label: "رقم الدعوى" }
            FilledTextArea { objectName: "subject"; Layout.fillWidth: true; label: "موضوع الدعوى" }
            DropDownField { objectName: "court"; Layout.fillWidth: true; label: "المحكمة"; model: ["أ", "ب"] }
            AppCard {
                objectName: "card"
                Layout.fillWidth: true
                implicitHeight: 60
                clickable: true
                onClicked: root.pressed = root.pressed.concat(["card"])
            }
            ListItem {
                objectName: "row"
                Layout.fillWidth: true
                headline: "الموكلون"
                onClicked: root.pressed = root.pressed.concat(["row"])
            }
            FilterChip { objectName: "chip"; text: "مدني" }
            FilledButton {
                objectName: "button"
                text: "إضافة"
                onClicked: root.pressed = root.pressed.concat(["button"])
            }
        }
    }

    Component {
        id: listComponent
        ListView {
            width: 400
            height: 200
            clip: true
            spacing: 8
            model: 30
            delegate: StaggeredListItem {
                required property int index
                width: ListView.view.width
                height: 56
                AppCard {
                    objectName: "listCard"
                    property int row: parent.parent.index
                    width: parent.width
                    height: 56
                    clickable: true
                }
            }
        }
    }

    Component {
        id: sheetComponent
        BottomSheet {
            property int saves: 0
            property alias saveEnabled: saveButton.enabled
            FilledButton { id: saveButton; text: "حفظ"; onClicked: saves++ }
        }
    }
    Component {
        id: dialogComponent
        AppDialog { title: "تجاهل التغييرات؟" }
    }

    TestCase {
        name: "Keyboard"
        when: windowShown

        function initTestCase() {
            verify(Rtl.apply(root.Window.window))
        }
        function init() {
            root.pressed = []
        }

        function focusedName() {
            for (let item = root.Window.activeFocusItem; item; item = item.parent) {
                if (item.objectName.length > 0)
                    return item.objectName
            }
            return ""
        }

        function test_tab_reaches_every_control_in_order() {
            const form = createTemporaryObject(formComponent, root)
            waitForRendering(form)
            Tools.findOne(form, "number").forceInputFocus()
            const order = [focusedName()]
            for (let i = 0; i < 6; ++i) {
                keyClick(Qt.Key_Tab)
                order.push(focusedName())
            }
            compare(order, ["number", "subject", "court", "card", "row", "chip", "button"])
            compare(Tools.findOne(root, "subject").text, "", "Tab typed nothing into the text area")
            for (let i = 0; i < 6; ++i)
                keyClick(Qt.Key_Backtab)
            compare(focusedName(), "number")
        }

        function test_enter_presses_the_focused_control() {
            const form = createTemporaryObject(formComponent, root)
            waitForRendering(form)
            Tools.findOne(form, "number").forceInputFocus()
            keyClick(Qt.Key_Tab) // the text area
            keyClick(Qt.Key_Tab) // the drop-down
            for (let i = 0; i < 3; ++i) {
                keyClick(Qt.Key_Tab)
                keyClick(Qt.Key_Return)
            }
            keyClick(Qt.Key_Tab)
            keyClick(Qt.Key_Enter)
            compare(root.pressed, ["card", "row", "button"])
            verify(Tools.findOne(form, "chip").checked, "Enter toggles the chip")
        }

        function test_keyboard_focus_shows_a_ring_that_hover_does_not() {
            const form = createTemporaryObject(formComponent, root)
            waitForRendering(form)
            const controls = ["card", "row", "button", "save"].map(n => Tools.findOne(form, n))
            for (const control of controls) {
                const ring = Tools.findOne(control, "focusRing")
                verify(ring !== null, control.objectName)
                mouseMove(control, control.width / 2, control.height / 2)
                tryVerify(() => control.hovered, 1000, control.objectName + " hovered")
                verify(!ring.visible, control.objectName + ": no ring on hover")
                mouseClick(control)
                verify(!ring.visible, control.objectName + ": no ring after a click")
            }
            Tools.findOne(form, "number").forceInputFocus()
            for (let i = 0; i < 3; ++i)
                keyClick(Qt.Key_Tab)
            const card = controls[0]
            verify(card.activeFocus)
            verify(Tools.findOne(card, "focusRing").visible, "the ring with keyboard focus")
            compare(Tools.findOne(card, "focusRing").border.color, Theme.secondary)
        }

        function test_icon_buttons_show_their_tooltip_on_hover() {
            const form = createTemporaryObject(formComponent, root)
            waitForRendering(form)
            const save = Tools.findOne(form, "save")
            verify(!save.toolTipPopup, "made on the first hover, not with the button")
            mouseMove(save, save.width / 2, save.height / 2)
            tryVerify(() => save.toolTipPopup !== null && save.toolTipPopup.visible, 2000)
            const tip = save.toolTipPopup
            compare(tip.text, "حفظ")
            mouseMove(root, 5, 690)
            tryCompare(tip, "visible", false, 2000)
            mouseMove(save, save.width / 2, save.height / 2)
            tryCompare(tip, "visible", true, 2000)
            compare(save.toolTipPopup, tip, "one tooltip for the button's life")
            mouseMove(root, 5, 690)
            tryCompare(tip, "visible", false, 2000)
        }

        function test_ctrl_s_presses_the_pages_save_action() {
            const form = createTemporaryObject(formComponent, root)
            waitForRendering(form)
            Tools.findOne(form, "number").forceInputFocus()
            keySequence(StandardKey.Save)
            compare(root.pressed, ["save"])
            Tools.findOne(form, "save").enabled = false
            keySequence(StandardKey.Save)
            compare(root.pressed, ["save"], "not while the save action is off")
        }

        function test_ctrl_s_in_a_sheet_saves_the_sheet_and_escape_closes_it() {
            const form = createTemporaryObject(formComponent, root)
            const sheet = createTemporaryObject(sheetComponent, root)
            sheet.open()
            tryCompare(sheet, "opened", true)
            keySequence(StandardKey.Save)
            compare(sheet.saves, 1)
            compare(root.pressed, [], "the page beneath the sheet does not save")
            sheet.saveEnabled = false
            keySequence(StandardKey.Save)
            compare(sheet.saves, 1)
            keyClick(Qt.Key_Escape)
            tryCompare(sheet, "visible", false)
            compare(root.pressed, [], "Escape closed the sheet only")
            verify(form !== null)
        }

        function test_escape_closes_a_dialog() {
            const dialog = createTemporaryObject(dialogComponent, root)
            dialog.open()
            tryCompare(dialog, "opened", true)
            keyClick(Qt.Key_Escape)
            tryCompare(dialog, "visible", false)
        }

        function test_tab_goes_through_a_list_in_order_scrolling_it() {
            const list = createTemporaryObject(listComponent, root)
            waitForRendering(list)
            const first = list.itemAtIndex(0)
            Tools.findOne(first, "listCard").forceActiveFocus(Qt.TabFocusReason)
            for (let i = 1; i < 30; ++i) {
                keyClick(Qt.Key_Tab)
                const card = root.Window.activeFocusItem
                compare(card.objectName, "listCard")
                compare(card.row, i)
                // The row's place (its card may still be in its entrance animation).
                const row = card.parent.parent
                const top = row.mapToItem(list, 0, 0).y
                verify(top >= -0.5 && top + row.height <= list.height + 0.5, `row ${i} shows: ${top}`)
            }
            for (let i = 28; i >= 0; --i) {
                keyClick(Qt.Key_Backtab)
                compare(root.Window.activeFocusItem.row, i)
            }
        }
    }
}
