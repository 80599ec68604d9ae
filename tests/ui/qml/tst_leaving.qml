import QtQuick
import QtTest
import QtQuick.Layouts
import Bervasto.Ui

// A sheet or dialog that holds edits does not close by itself: Escape, the back key, a click on
// the dimmed page and (for a sheet) a drag below its smallest height ask its owner instead, and it
// stays open. Without edits each of them closes it at once. The tip of a button that opened a
// dialog is put away by its press, so none is left beneath the dialog when Enter closes it.
Item {
    id: root
    width: 800
    height: 600

    property int pageClicks: 0

    // The page under the popups, with a button in its top corner (outside the sheet and dialog):
    // a click outside lands on it, and must not go through.
    TextButton {
        id: pageButton
        x: 20
        y: 20
        text: "زر الصفحة"
        onClicked: root.pageClicks++
    }

    // Opens the dialog, as an edit button on a page does.
    IconButton {
        id: editButton
        x: 200
        y: 20
        iconName: "edit"
        toolTip: "تعديل"
        onClicked: dialog.open()
    }

    BottomSheet {
        id: sheet
        initialFraction: 0.5
        minFraction: 0.3
        FilledTextField {
            id: sheetField
            width: parent.width
            label: "ملاحظات"
        }
    }
    SignalSpy { id: sheetAsked; target: sheet; signalName: "leaveAsked" }

    AppDialog {
        id: dialog
        title: "المبلغ"
        acceptText: "حفظ"
        FilledTextField {
            id: dialogField
            Layout.fillWidth: true
            label: "المبلغ"
            onAccepted: dialog.accept()
        }
    }
    SignalSpy { id: dialogAsked; target: dialog; signalName: "leaveAsked" }

    TestCase {
        id: test
        name: "Leaving"
        when: windowShown

        function initTestCase() {
            verify(Rtl.apply(root.Window.window))
        }

        function cleanup() {
            for (const popup of [sheet, dialog]) {
                popup.holdsEdits = false
                popup.close()
                tryCompare(popup, "visible", false)
            }
            sheetAsked.clear()
            dialogAsked.clear()
            root.pageClicks = 0
        }

        function openSheet() {
            sheet.open()
            tryCompare(sheet, "opened", true)
            tryCompare(sheet, "slide", 0)
        }

        function openDialog() {
            dialog.open()
            tryCompare(dialog, "opened", true)
        }

        // A way of leaving, done by a user.
        function leave(how, popup) {
            if (how === "escape") {
                keyClick(Qt.Key_Escape)
            } else if (how === "back key") {
                keyClick(Qt.Key_Back)
            } else if (how === "click outside") {
                mouseClick(pageButton)
            } else if (how === "drag down") {
                const handle = sheet.dragHandle
                const start = handle.mapToItem(root, handle.width / 2, 10)
                mousePress(root, start.x, start.y)
                for (const dy of [40, 120, 240])
                    mouseMove(root, start.x, start.y + dy)
                mouseRelease(root, start.x, start.y + 240)
            }
        }

        function test_a_sheet_with_edits_asks_instead_of_closing_data() {
            return [
                { tag: "escape, focus in a field", how: "escape", focusField: true },
                { tag: "escape, focus on the sheet", how: "escape", focusField: false },
                { tag: "back key", how: "back key", focusField: true },
                { tag: "click outside", how: "click outside", focusField: true },
                { tag: "drag down", how: "drag down", focusField: false },
            ]
        }
        function test_a_sheet_with_edits_asks_instead_of_closing(data) {
            openSheet()
            if (data.focusField) {
                mouseClick(sheetField)
                tryVerify(() => sheetField.input.activeFocus)
            }
            sheet.holdsEdits = true
            leave(data.how)
            tryCompare(sheetAsked, "count", 1)
            // Nothing else follows: it is still open, and the page under it took nothing.
            wait(0)
            verify(sheet.opened)
            verify(sheet.visible)
            compare(root.pageClicks, 0)
            verify(sheet.fraction >= sheet.minFraction)

            // The owner decides; close() still closes it.
            sheet.close()
            tryCompare(sheet, "visible", false)
            compare(sheetAsked.count, 1)
        }

        function test_a_sheet_without_edits_closes_at_once_data() {
            return [
                { tag: "escape", how: "escape" },
                { tag: "click outside", how: "click outside" },
                { tag: "drag down", how: "drag down" },
            ]
        }
        function test_a_sheet_without_edits_closes_at_once(data) {
            openSheet()
            leave(data.how)
            tryCompare(sheet, "visible", false)
            compare(sheetAsked.count, 0)
        }

        function test_a_dialog_with_edits_asks_instead_of_closing_data() {
            return [
                { tag: "escape", how: "escape" },
                { tag: "back key", how: "back key" },
                { tag: "click outside", how: "click outside" },
            ]
        }
        function test_a_dialog_with_edits_asks_instead_of_closing(data) {
            openDialog()
            dialogField.forceInputFocus()
            dialog.holdsEdits = true
            leave(data.how)
            tryCompare(dialogAsked, "count", 1)
            wait(0)
            verify(dialog.opened)
            compare(root.pageClicks, 0)

            // Without edits the same closes it.
            dialog.holdsEdits = false
            leave(data.how === "back key" ? "escape" : data.how)
            tryCompare(dialog, "visible", false)
            compare(dialogAsked.count, 1)
        }

        // A popup above the sheet (here the dialog) takes the click outside and Escape itself: the
        // sheet below it is not asked.
        function test_a_sheet_below_another_popup_is_not_asked() {
            openSheet()
            sheet.holdsEdits = true
            openDialog()
            dialogField.forceInputFocus()
            keyClick(Qt.Key_Escape)
            tryCompare(dialog, "visible", false)
            openDialog()
            mouseClick(pageButton)
            tryCompare(dialog, "visible", false)
            wait(0)
            compare(sheetAsked.count, 0)
            verify(sheet.opened)
        }

        function test_a_pressed_button_leaves_no_tip_beneath_its_dialog() {
            mouseMove(editButton, 20, 20)
            tryVerify(() => editButton.toolTipPopup !== null && editButton.toolTipPopup.opened, 3000, "the tip shows on a rest")
            const tip = editButton.toolTipPopup
            mouseClick(editButton)
            tryCompare(dialog, "opened", true)
            tryCompare(tip, "visible", false)
            dialogField.forceInputFocus()
            keyClick("5")
            keyClick(Qt.Key_Return)
            tryCompare(dialog, "visible", false)
            verify(!tip.visible, "no tip while the pointer still rests on the button")
            // Once the pointer has left, a new rest shows it again.
            mouseMove(root, 400, 300)
            mouseMove(editButton, 20, 20)
            tryVerify(() => tip.opened, 3000, "the tip shows on a new rest")
            mouseMove(root, 400, 300)
            tryCompare(tip, "visible", false)
        }
    }
}
