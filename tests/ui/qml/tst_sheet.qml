import QtQuick
import QtTest
import Bervasto.Ui
import "../../support/qml/Tools.js" as Tools

Item {
    id: root
    width: 800
    height: 600

    BottomSheet {
        id: sheet
        initialFraction: 0.5
        minFraction: 0.3
        maxFraction: 0.9
        Item { id: inside; anchors.fill: parent }
    }

    DropDownField {
        id: drop
        width: 300
        label: "المحكمة"
        model: ["الجزئية", "الابتدائية", "الاستئناف"]
        // No stored value behind it: the pick is the choice.
        onActivated: index => currentIndex = index
    }
    SignalSpy { id: activated; target: drop; signalName: "activated" }

    AppDialog { id: dialog; title: "حذف الدعوى؟"; text: "لا يمكن التراجع" }
    SignalSpy { id: accepted; target: dialog; signalName: "accepted" }

    TestCase {
        id: test
        name: "SheetAndPopups"
        when: windowShown

        function initTestCase() {
            verify(Rtl.apply(root.Window.window))
        }

        // Drags the handle by dy in window coordinates (the handle itself moves with the sheet).
        function dragHandle(steps) {
            const handle = sheet.dragHandle
            const start = handle.mapToItem(root, handle.width / 2, 10)
            mousePress(root, start.x, start.y)
            for (const dy of steps)
                mouseMove(root, start.x, start.y + dy)
            mouseRelease(root, start.x, start.y + steps[steps.length - 1])
        }

        function openSheet() {
            sheet.open()
            tryCompare(sheet, "opened", true)
            tryCompare(sheet, "slide", 0)
        }

        function cleanup() {
            sheet.close()
            tryCompare(sheet, "visible", false)
        }

        function test_opens_at_its_fraction() {
            openSheet()
            fuzzyCompare(sheet.height, root.height * 0.5, 0.5)
            fuzzyCompare(sheet.y + sheet.height, root.height, 0.5)
        }

        // A keyboard's inset lifts the sheet (never above the window's top) and gives it back.
        function test_lifted_by_the_keyboard_inset() {
            openSheet()
            const resting = sheet.y
            for (const row of [{ inset: 200, y: resting - 200 }, { inset: 1000, y: 0 }, { inset: 0, y: resting }]) {
                sheet.keyboardInset = row.inset
                fuzzyCompare(sheet.y, row.y, 0.5)
                fuzzyCompare(sheet.height, root.height * 0.5, 0.5)
            }
            compare(sheet.liftForKeyboard, false) // without the flag no keyboard moves it
        }

        function test_drag_within_bounds_resizes_and_stays_open() {
            openSheet()
            dragHandle([30, 60])
            wait(300)
            verify(sheet.opened)
            fuzzyCompare(sheet.fraction, (300 - 60) / 600, 0.01)
        }

        function test_drag_above_maximum_stops_at_maximum() {
            openSheet()
            dragHandle([-100, -250])
            fuzzyCompare(sheet.fraction, 0.9, 0.001)
            verify(sheet.opened)
        }

        function test_closes_when_dragged_below_its_minimum() {
            openSheet()
            const handle = sheet.dragHandle
            const start = handle.mapToItem(root, handle.width / 2, 10)
            mousePress(root, start.x, start.y)
            mouseMove(root, start.x, start.y + 60)
            mouseMove(root, start.x, start.y + 140)
            verify(sheet.fraction < sheet.minFraction)
            verify(sheet.opened)
            mouseRelease(root, start.x, start.y + 140)
            tryCompare(sheet, "visible", false)
        }

        function test_reopens_at_its_fraction_after_a_drag() {
            openSheet()
            sheet.fraction = 0.8
            sheet.close()
            tryCompare(sheet, "visible", false)
            openSheet()
            fuzzyCompare(sheet.fraction, 0.5, 0.001)
        }

        function test_popups_are_mirrored() {
            openSheet()
            verify(sheet.mirrored)
            verify(inside.LayoutMirroring.enabled)
            sheet.close()
            tryCompare(sheet, "visible", false)

            dialog.open()
            tryCompare(dialog, "opened", true)
            verify(dialog.mirrored)
            const acceptButton = Tools.dialogButton(test, dialog, "حسنًا")
            mouseClick(acceptButton)
            tryCompare(dialog, "visible", false)
            compare(accepted.count, 1)

            drop.openMenu()
            tryCompare(drop.menu, "opened", true)
            verify(drop.menu.mirrored)
            drop.menu.close()
            tryCompare(drop.menu, "visible", false)
        }

        function test_drop_down_chooses_an_option() {
            activated.clear()
            compare(drop.currentText, "")
            mouseClick(drop)
            tryCompare(drop.menu, "opened", true)
            const list = drop.menu.contentItem
            tryVerify(() => list.count === 3)
            const second = list.itemAtIndex(1)
            mouseClick(second)
            tryCompare(drop.menu, "visible", false)
            compare(drop.currentIndex, 1)
            compare(drop.currentText, "الابتدائية")
            compare(activated.count, 1)
            compare(activated.signalArguments[0][0], 1)
        }
    }
}
