import QtQuick
import QtTest
import Bervasto.Ui
import Bervasto.Lock

Item {
    id: root

    Component {
        id: windowComponent
        LockTestWindow {}
    }

    TestCase {
        name: "SetPinSheet"
        when: windowShown

        readonly property string tooShortText: "الرقم السري ٤ أرقام على الأقل"
        readonly property string mismatchText: "الرقمان غير متطابقين"
        readonly property string savedNote: "تم تعيين الرقم السري"

        property bool resolved: false

        function openWindow() {
            const win = createTemporaryObject(windowComponent, root)
            win.requestActivate()
            tryCompare(win, "active", true)
            tryCompare(win.gate.model, "cover", AppLockGateModel.NoCover)
            return win
        }

        // Opens the sheet as the settings screen does and gives it back once it is up.
        function openSheet(win) {
            resolved = false
            LockSheets.showSetPinSheet(win.pageButton, win.notes).then(() => { resolved = true })
            let sheet = null
            tryVerify(() => (sheet = findChild(win.contentItem, "setPinSheet")) !== null)
            tryCompare(sheet, "opened", true)
            tryCompare(sheet, "slide", 0)
            tryVerify(() => sheet.pinField.input.activeFocus, 2000, "the PIN field has the focus")
            return sheet
        }

        function typeText(text) {
            for (const c of text)
                keyClick(c)
        }

        function fill(sheet, pin, confirmation) {
            sheet.pinField.forceInputFocus()
            typeText(pin)
            sheet.confirmField.forceInputFocus()
            typeText(confirmation)
        }

        function cleanup() {
            Theme.dark = false
        }

        function test_the_checks_data() {
            return [
                { tag: "three digits", pin: "123", confirmation: "123", error: tooShortText },
                { tag: "three digits, other confirmation", pin: "123", confirmation: "9876", error: tooShortText },
                { tag: "nothing", pin: "", confirmation: "", error: tooShortText },
                { tag: "one digit differs", pin: "1234", confirmation: "1235", error: mismatchText },
                { tag: "confirmation empty", pin: "1234", confirmation: "", error: mismatchText },
            ]
        }
        function test_the_checks(data) {
            lockTest.reset(false, false)
            const win = openWindow()
            const sheet = openSheet(win)
            fill(sheet, data.pin, data.confirmation)
            mouseClick(sheet.saveButton)
            tryCompare(sheet.confirmField, "errorText", data.error)
            verify(sheet.opened)
            verify(!resolved)
            verify(!lockTest.storedPinIs(data.pin))
            verify(!win.notes.showing)
        }

        function test_the_same_digits_set_the_pin() {
            lockTest.reset(false, false)
            const win = openWindow()
            lockTest.watchPinSet()
            const sheet = openSheet(win)
            fill(sheet, "1357", "1357")
            mouseClick(sheet.saveButton)
            tryVerify(() => resolved, 3000, "the promise resolves when the sheet has closed")
            verify(lockTest.storedPinIs("1357"))
            verify(lockTest.unlocked())
            tryCompare(win.notes, "currentText", savedNote)
            compare(findChild(win.contentItem, "setPinSheet"), null)
            // A first PIN unlocks, so no lock screen comes up until the next lock: not once the
            // gate has heard that a PIN is set.
            tryVerify(() => lockTest.pinStates[lockTest.pinStates.length - 1] === "set", 5000, "the new PIN state is heard")
            verify(!win.gate.covered)
            lockTest.lock()
            tryVerify(() => win.gate.lockScreen !== null)
        }

        function test_enter_in_the_confirmation_saves_and_replaces_the_old_pin() {
            lockTest.reset(true, false)
            const win = createTemporaryObject(windowComponent, root)
            win.requestActivate()
            tryCompare(win, "active", true)
            lockTest.unlock()
            tryCompare(win.gate.model, "cover", AppLockGateModel.NoCover)
            const sheet = openSheet(win)
            fill(sheet, "97531", "97531")
            keyClick(Qt.Key_Return)
            tryVerify(() => resolved)
            verify(lockTest.storedPinIs("97531"))
            verify(!lockTest.storedPinIs("2468"))
            tryCompare(win.notes, "currentText", savedNote)
        }

        function test_the_fields_take_digits_only() {
            lockTest.reset(false, false)
            const win = openWindow()
            const sheet = openSheet(win)
            lockTest.type("1x2")
            sheet.confirmField.forceInputFocus()
            lockTest.type("1-2ع")
            compare(sheet.pinField.text, "12")
            compare(sheet.confirmField.text, "12")
            compare(sheet.pinField.input.displayText, "••")
            compare(sheet.confirmField.input.displayText, "••")
        }

        function test_closing_without_saving_changes_nothing() {
            lockTest.reset(false, false)
            const win = openWindow()
            const sheet = openSheet(win)
            fill(sheet, "1234", "1234")
            keyClick(Qt.Key_Escape)
            tryVerify(() => resolved)
            verify(!lockTest.storedPinIs("1234"))
            verify(!win.notes.showing)
        }

        function test_render_the_sheet() {
            lockTest.reset(false, false)
            for (const dark of [false, true]) {
                Theme.dark = dark
                const win = openWindow()
                const sheet = openSheet(win)
                fill(sheet, "1234", "12")
                mouseClick(sheet.saveButton)
                tryCompare(sheet.confirmField, "errorText", mismatchText)
                waitForRendering(win.contentItem)
                wait(300)
                const file = lockTest.outputDir + "/pin-sheet-" + (dark ? "dark" : "light") + ".png"
                grabImage(win.contentItem).save(file)
                verify(lockTest.isPicture(file), file)
                sheet.close()
                tryVerify(() => resolved)
                win.destroy()
                wait(50)
            }
        }
    }
}
