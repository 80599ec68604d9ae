import QtQuick
import QtTest
import Bervasto.Ui
import Bervasto.Lock
import "../../support/qml/Tools.js" as Tools

Item {
    id: root

    Component {
        id: windowComponent
        LockTestWindow {}
    }

    TestCase {
        id: test
        name: "SetPinSheet"
        when: windowShown

        readonly property string tooShortText: "الرقم السري ٤ أرقام على الأقل"
        readonly property string mismatchText: "الرقمان غير متطابقين"
        readonly property string savedNote: "تم تعيين الرقم السري"
        readonly property string wrongPinText: "رقم سري خاطئ"
        readonly property string lockedOutText: "تم تجاوز عدد المحاولات، حاول لاحقًا"

        property bool resolved: false

        function openWindow() {
            const win = createTemporaryObject(windowComponent, root)
            win.requestActivate()
            tryCompare(win, "active", true)
            tryCompare(win.gate.model, "cover", AppLockGateModel.NoCover)
            return win
        }

        // A world with the PIN "2468", unlocked, and its window.
        function openUnlockedWindow() {
            lockTest.reset(true, false)
            const win = createTemporaryObject(windowComponent, root)
            win.requestActivate()
            tryCompare(win, "active", true)
            lockTest.unlock()
            tryCompare(win.gate.model, "cover", AppLockGateModel.NoCover)
            return win
        }

        // Opens the sheet as the settings screen does and gives it back once it is up; with a PIN
        // set, the current PIN's field comes first and has the focus.
        function openSheet(win, pinSet) {
            resolved = false
            LockSheets.showSetPinSheet(win.pageButton, win.notes).then(() => { resolved = true })
            let sheet = null
            tryVerify(() => (sheet = findChild(win.contentItem, "setPinSheet")) !== null)
            tryCompare(sheet, "opened", true)
            tryCompare(sheet, "slide", 0)
            if (pinSet) {
                tryCompare(sheet.model, "currentNeeded", true)
                verify(sheet.currentField.visible)
                compare(sheet.currentField.label, "الرقم السري الحالي")
                tryVerify(() => sheet.currentField.input.activeFocus, 2000, "the current PIN's field has the focus")
            } else {
                verify(!sheet.currentField.visible)
                tryVerify(() => sheet.pinField.input.activeFocus, 2000, "the PIN field has the focus")
            }
            return sheet
        }

        function typeText(text) {
            for (const c of text)
                keyClick(c)
        }

        // The current PIN, then the new one twice, each typed after a click into its field.
        function fillAll(sheet, current, pin) {
            Tools.typeInto(test, sheet.currentField, current)
            Tools.typeInto(test, sheet.pinField, pin)
            Tools.typeInto(test, sheet.confirmField, pin)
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
            const win = openUnlockedWindow()
            const sheet = openSheet(win, true)
            typeText("2468")
            fill(sheet, "97531", "97531")
            keyClick(Qt.Key_Return)
            tryVerify(() => resolved)
            verify(lockTest.storedPinIs("97531"))
            verify(!lockTest.storedPinIs("2468"))
            tryCompare(win.notes, "currentText", savedNote)
        }

        function test_a_wrong_current_pin_keeps_the_old_one_and_the_right_one_changes_it() {
            const win = openUnlockedWindow()
            const sheet = openSheet(win, true)
            fillAll(sheet, "1111", "1357")
            Tools.click(test, sheet.saveButton)
            tryCompare(sheet.currentField, "errorText", wrongPinText)
            compare(sheet.currentField.text, "")
            compare(sheet.confirmField.errorText, "")
            verify(sheet.opened)
            verify(!resolved)
            verify(lockTest.storedPinIs("2468"))
            verify(!lockTest.storedPinIs("1357"))
            compare(lockTest.attempts(), "1")
            verify(!win.notes.showing)

            Tools.typeInto(test, sheet.currentField, "2468")
            Tools.click(test, sheet.saveButton)
            tryVerify(() => resolved, 5000, "the sheet closes")
            verify(lockTest.storedPinIs("1357"))
            compare(lockTest.attempts(), "0")
            tryCompare(win.notes, "currentText", savedNote)
        }

        function test_wrong_current_pins_lock_out_like_the_lock_screen() {
            const win = openUnlockedWindow()
            let sheet = openSheet(win, true)
            for (let i = 1; i <= 5; ++i) {
                fillAll(sheet, "1111", "1357")
                Tools.click(test, sheet.saveButton)
                tryVerify(() => lockTest.attempts() === String(i))
                tryCompare(sheet.currentField, "errorText", i < 5 ? wrongPinText : lockedOutText)
                compare(sheet.currentField.text, "")
            }
            // Locked out, the right PIN changes nothing either.
            Tools.typeInto(test, sheet.currentField, "2468")
            Tools.click(test, sheet.saveButton)
            tryVerify(() => !sheet.model.saving && sheet.currentField.text === "")
            compare(sheet.currentField.errorText, lockedOutText)
            verify(sheet.opened)
            verify(lockTest.storedPinIs("2468"))
            compare(lockTest.attempts(), "5")
            // Opened again during the lockout, the sheet says so at once.
            keyClick(Qt.Key_Escape)
            tryVerify(() => resolved)
            sheet = openSheet(win, true)
            tryCompare(sheet.currentField, "errorText", lockedOutText)
            sheet.close()
            tryVerify(() => resolved)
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
