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

    // The program's root view: a plain window whose root item holds the pages, a sheet, the notes
    // and the gate.
    Component {
        id: plainWindowComponent
        Window {
            id: plain
            width: 400
            height: 500
            visible: true
            color: "#00ff00"
            property alias gate: gate
            property alias sheet: sheet
            Item {
                anchors.fill: parent
                BottomSheet { id: sheet; initialFraction: 0.6 }
                NoteHost { id: notes; anchors.fill: parent }
                AppLockGate { id: gate }
                Component.onCompleted: Feedback.showUndoDeleteSnack(notes, "تم حذف المهمة", () => {})
            }
        }
    }

    SignalSpy {
        id: sheetHides
        signalName: "aboutToHide"
    }

    TestCase {
        name: "LockGate"
        when: windowShown

        readonly property string wrongText: "رقم سري خاطئ"
        readonly property string lockedOutText: "تم تجاوز عدد المحاولات، حاول لاحقًا"

        function openWindow() {
            const win = createTemporaryObject(windowComponent, root)
            win.requestActivate()
            tryCompare(win, "active", true)
            waitForRendering(win.contentItem)
            return win
        }

        function pixel(win, x, y) {
            return String(grabImage(win.contentItem).pixel(x, y))
        }

        // Nothing of the page, the sheet or the notes shows anywhere on a covered window.
        function verifyCoveredEverywhere(win) {
            const image = grabImage(win.contentItem)
            const surface = String(Theme.surface)
            for (let y = 4; y < win.height; y += 37) {
                for (let x = 4; x < win.width; x += 37) {
                    const p = String(image.pixel(x, y))
                    verify(p !== String(win.pageColor), "the page shows at " + x + "," + y)
                    verify(p !== String(Theme.surfaceContainerLow), "the sheet shows at " + x + "," + y)
                    verify(p !== String(Theme.inverseSurface), "a note shows at " + x + "," + y)
                }
            }
            compare(String(image.pixel(4, 4)), surface)
            compare(String(image.pixel(4, win.height - 4)), surface)
        }

        // Two frames drawn: what the first one set off (a queued call) has run by the second.
        function twoFrames(win) {
            for (let i = 0; i < 2; ++i) {
                win.update()
                verify(waitForRendering(win.contentItem, 10000), "frame " + i + " is drawn")
            }
        }

        function typeText(text) {
            for (const c of text)
                keyClick(c)
        }

        function unlockByTyping(win) {
            tryVerify(() => win.gate.lockScreen !== null)
            tryVerify(() => win.gate.lockScreen.pinField.input.activeFocus)
            typeText("2468")
            keyClick(Qt.Key_Return)
            tryVerify(() => !win.gate.covered)
            verify(lockTest.unlocked())
        }

        function cleanup() {
            Theme.dark = false
        }

        function test_splash_while_the_pin_state_loads() {
            lockTest.reset(true, false)
            lockTest.holdReads = true
            const win = openWindow()
            compare(win.gate.model.cover, AppLockGateModel.SplashCover)
            verify(win.gate.splash !== null && win.gate.splash.visible)
            verify(win.gate.lockScreen === null)
            verifyCoveredEverywhere(win)
            mouseClick(win.pageButton)
            compare(win.pageClicks, 0)

            lockTest.holdReads = false
            tryCompare(win.gate.model, "cover", AppLockGateModel.LockCover)
            verify(win.gate.splash === null)
        }

        function test_splash_stays_when_the_read_fails() {
            lockTest.reset(true, false)
            lockTest.failReads = true
            const win = openWindow()
            // Heard after the gate, so the gate has had the failure by then.
            lockTest.watchPinSet()
            tryVerify(() => lockTest.pinStates.indexOf("error") >= 0, 5000, "the failed read is heard")
            compare(win.gate.model.cover, AppLockGateModel.SplashCover)
            verify(win.gate.splash.visible)
            verifyCoveredEverywhere(win)
            lockTest.unlock()
            tryCompare(win.gate.model, "unlocked", true, 5000)
            compare(win.gate.model.cover, AppLockGateModel.SplashCover)
        }

        // The database file's one-time conversion: the splash with its progress covers whatever
        // covered before, the lock screen too, and gives the window back to it when it ends.
        function test_a_conversion_covers_the_window_with_its_progress_until_it_ends_data() {
            return [ { tag: "locked", pinSet: true }, { tag: "no PIN", pinSet: false } ]
        }
        function test_a_conversion_covers_the_window_with_its_progress_until_it_ends(data) {
            lockTest.reset(data.pinSet, false)
            const win = openWindow()
            tryCompare(win.gate.model, "cover", data.pinSet ? AppLockGateModel.LockCover : AppLockGateModel.NoCover)
            win.gate.conversionDone = 0
            win.gate.converting = true
            verify(win.gate.covered)
            verify(win.gate.lockScreen === null, "the lock screen gives way to the splash")
            verify(win.gate.splash !== null && win.gate.splash.visible)
            const shown = findChild(win.gate.splash, "conversionProgress")
            verify(shown && shown.visible, "the splash shows the progress")
            const bar = findChild(win.gate.splash, "conversionBar")
            const percent = findChild(win.gate.splash, "conversionPercent")
            compare(bar.value, 0)
            compare(percent.text, "٠٪")
            win.gate.conversionDone = 0.426
            compare(bar.value, 0.426)
            compare(percent.text, "٤٢٪")
            waitForRendering(win.contentItem)
            verifyCoveredEverywhere(win)
            mouseClick(win.pageButton)
            compare(win.pageClicks, 0)

            win.gate.conversionDone = 1
            win.gate.converting = false
            if (data.pinSet) {
                tryVerify(() => win.gate.lockScreen !== null)
                verify(win.gate.splash === null)
                unlockByTyping(win)
            } else {
                tryVerify(() => !win.gate.covered)
                verify(win.gate.splash === null)
            }
        }

        function test_without_a_pin_nothing_covers() {
            lockTest.reset(false, false)
            const win = openWindow()
            tryCompare(win.gate.model, "cover", AppLockGateModel.NoCover)
            mouseClick(win.pageButton)
            compare(win.pageClicks, 1)
            for (let i = 0; i < 12; ++i)
                win.gate.model.checkIdle()
            compare(win.gate.model.idleCount, 0)

            lockTest.unlock()
            win.showMinimized()
            tryVerify(() => !lockTest.unlocked())
            tryCompare(win.gate.model, "unlocked", false, 5000)
            verify(!win.gate.covered)
            win.showNormal()
            tryCompare(win.gate.model, "foreground", true, 5000)
            verify(!win.gate.covered)
        }

        function test_digits_and_enter_unlock() {
            lockTest.reset(true, false)
            const win = openWindow()
            tryVerify(() => win.gate.lockScreen !== null)
            const screen = win.gate.lockScreen
            verify(!screen.biometricButton.visible, "no Windows Hello, no button")
            tryVerify(() => screen.pinField.input.activeFocus, 2000, "the field has the focus when shown")
            compare(win.gate.window, win)
            compare(win.gate.coverItem.parent, win.contentItem.parent)
            typeText("2468")
            compare(screen.pinField.text, "2468")
            compare(screen.pinField.input.displayText, "••••")
            // Centred, also after the cover took on the window's right-to-left layout.
            compare(screen.pinField.input.effectiveHorizontalAlignment, TextInput.AlignHCenter)
            const middle = screen.pinField.input.width / 2
            const start = screen.pinField.input.positionToRectangle(0).x
            const end = screen.pinField.input.positionToRectangle(4).x
            verify(Math.abs((start + end) / 2 - middle) < 4, "the dots run from " + start + " to " + end)
            verifyCoveredEverywhere(win)
            keyClick(Qt.Key_Return)
            tryVerify(() => !win.gate.covered)
            verify(lockTest.unlocked())
            compare(lockTest.attempts(), "0")
        }

        function test_the_unlock_button_submits() {
            lockTest.reset(true, false)
            const win = openWindow()
            tryVerify(() => win.gate.lockScreen !== null)
            tryVerify(() => win.gate.lockScreen.pinField.input.activeFocus)
            typeText("2468")
            mouseClick(win.gate.lockScreen.unlockButton)
            tryVerify(() => !win.gate.covered)
        }

        function test_letters_and_other_digits_are_dropped() {
            lockTest.reset(true, false)
            const win = openWindow()
            tryVerify(() => win.gate.lockScreen !== null)
            const field = win.gate.lockScreen.pinField
            tryVerify(() => field.input.activeFocus)
            lockTest.type("1a2ب3")
            lockTest.type("١ ") // an Arabic-Indic one is not one of 0 to 9
            compare(field.text, "123")
            // A paste among the digits keeps the digits around it in their order.
            field.input.cursorPosition = 1
            field.input.insert(1, "4x 5")
            compare(field.text, "14523")
            compare(field.input.cursorPosition, 3)
            compare(field.input.displayText, "•••••")
        }

        function test_wrong_pins_and_the_lockout() {
            lockTest.reset(true, false)
            const win = openWindow()
            tryVerify(() => win.gate.lockScreen !== null)
            const screen = win.gate.lockScreen
            tryVerify(() => screen.pinField.input.activeFocus)
            compare(screen.pinField.errorText, "")

            // An empty PIN counts as a wrong one.
            keyClick(Qt.Key_Return)
            tryCompare(screen.pinField, "errorText", wrongText)
            compare(lockTest.attempts(), "1")
            for (let i = 2; i <= 4; ++i) {
                typeText("1111")
                keyClick(Qt.Key_Return)
                tryVerify(() => lockTest.attempts() === String(i))
            }
            tryCompare(screen.pinField, "text", "")
            compare(screen.pinField.errorText, wrongText)

            typeText("1111")
            keyClick(Qt.Key_Return)
            tryCompare(screen.pinField, "errorText", lockedOutText)
            compare(screen.pinField.text, "")
            // Refused now, the right PIN too.
            typeText("2468")
            keyClick(Qt.Key_Return)
            tryCompare(screen.pinField, "text", "")
            compare(screen.pinField.errorText, lockedOutText)
            verify(win.gate.covered)
            compare(lockTest.attempts(), "5")
        }

        function test_the_cover_hides_a_sheet_and_a_note_and_keeps_them() {
            lockTest.reset(true, false)
            const win = openWindow()
            unlockByTyping(win)

            win.sheet.open()
            tryCompare(win.sheet, "opened", true)
            tryCompare(win.sheet, "slide", 0)
            win.sheetField.forceInputFocus()
            typeText("ab")
            compare(win.sheetField.text, "ab")
            Feedback.showUndoDeleteSnack(win.notes, "تم حذف المهمة", () => {})
            tryVerify(() => win.notes.noteItem.opacity === 1)

            lockTest.lock()
            tryVerify(() => win.gate.lockScreen !== null)
            waitForRendering(win.contentItem)
            verifyCoveredEverywhere(win)
            // Neither the scrim nor the page takes a click; no key or shortcut gets through, even
            // where something beneath were left on show. Each is delivered before its call
            // returns, and a sheet starts closing at once.
            sheetHides.clear()
            sheetHides.target = win.sheet
            mouseClick(win.contentItem, 20, 20)
            mouseClick(win.pageButton)
            keyClick(Qt.Key_Escape)
            keyClick(Qt.Key_N, Qt.ControlModifier)
            compare(sheetHides.count, 0, "the sheet does not start closing")
            compare(win.pageClicks, 0)
            compare(win.shortcutHits, 0)
            verify(win.notes.showing)

            // Hidden beneath the cover too, so no screen reader reads or operates them.
            verify(!win.pageButton.visible, "the page is hidden")
            verify(!win.sheetField.visible, "the sheet is hidden")
            verify(!win.sheet.visible, "open, but hidden beneath the cover")
            verify(!win.notes.noteItem.visible, "the note is hidden")
            verify(win.gate.lockScreen.unlockButton.visible)
            // And disabled: a screen reader's press action reaches no control beneath.
            verify(!win.pageButton.enabled, "the page is disabled")
            verify(!win.sheetField.enabled, "the sheet is disabled")

            // Digits go to the PIN, not to the sheet's field that had the focus.
            typeText("2468")
            compare(win.sheetField.text, "ab")
            keyClick(Qt.Key_Return)
            tryVerify(() => !win.gate.covered)

            // Everything is still there, and the focus is back where it was.
            verify(win.sheet.opened)
            verify(win.pageButton.visible && win.sheetField.visible && win.notes.noteItem.visible)
            verify(win.pageButton.enabled && win.sheetField.enabled)
            compare(win.sheetField.text, "ab")
            tryVerify(() => win.sheetField.input.activeFocus)
            verify(win.notes.showing)
            compare(win.notes.currentText, "تم حذف المهمة")
        }

        function test_a_plain_window_is_covered_above_its_popups() {
            lockTest.reset(true, false)
            const win = createTemporaryObject(plainWindowComponent, root)
            win.requestActivate()
            tryCompare(win, "active", true)
            win.sheet.open()
            tryVerify(() => win.gate.lockScreen !== null)
            tryCompare(win.sheet, "slide", 0)
            waitForRendering(win.contentItem)
            wait(300)
            const image = grabImage(win.contentItem)
            for (let y = 4; y < win.height; y += 31) {
                for (let x = 4; x < win.width; x += 31) {
                    const p = String(image.pixel(x, y))
                    verify(p !== "#00ff00", "the page shows at " + x + "," + y)
                    verify(p !== String(Theme.surfaceContainerLow), "the sheet shows at " + x + "," + y)
                    verify(p !== String(Theme.inverseSurface), "a note shows at " + x + "," + y)
                }
            }
            tryVerify(() => win.gate.lockScreen.pinField.input.activeFocus)
            typeText("2468")
            keyClick(Qt.Key_Return)
            tryVerify(() => !win.gate.covered)
            tryCompare(win.sheet, "opened", true)
        }

        function test_a_sheet_opened_under_the_cover_stays_under_it() {
            lockTest.reset(true, false)
            const win = openWindow()
            tryVerify(() => win.gate.lockScreen !== null)
            const field = win.gate.lockScreen.pinField
            tryVerify(() => field.input.activeFocus)
            win.sheet.open()
            tryCompare(win.sheet, "slide", 0)
            tryVerify(() => field.input.activeFocus, 2000, "the focus comes back to the PIN")
            verify(!win.sheetField.visible, "a sheet opened under the cover is hidden too")
            win.sheetField.forceInputFocus()
            tryVerify(() => field.input.activeFocus)
            waitForRendering(win.contentItem)
            verifyCoveredEverywhere(win)
            typeText("24")
            compare(field.text, "24")
            compare(win.sheetField.text, "")
        }

        function test_the_tenth_idle_poll_locks_and_input_counts_again() {
            lockTest.reset(true, false)
            const win = openWindow()
            unlockByTyping(win)
            const gate = win.gate
            compare(gate.model.idleCount, 0)

            for (let i = 0; i < 9; ++i)
                gate.model.checkIdle()
            compare(gate.model.idleCount, 9)
            verify(!gate.covered)
            // Moving the mouse without a click counts as input, over a popup too.
            mouseMove(win.contentItem, 200, 300)
            compare(gate.model.idleCount, 0)
            for (let i = 0; i < 9; ++i)
                gate.model.checkIdle()
            mouseWheel(win.contentItem, 200, 300, 0, -120)
            compare(gate.model.idleCount, 0)
            for (let i = 0; i < 9; ++i)
                gate.model.checkIdle()
            keyClick(Qt.Key_Shift)
            compare(gate.model.idleCount, 0)
            win.sheet.open()
            tryCompare(win.sheet, "opened", true)
            for (let i = 0; i < 9; ++i)
                gate.model.checkIdle()
            mouseMove(win.sheet.contentItem, 30, 30)
            compare(gate.model.idleCount, 0)

            for (let i = 0; i < 10; ++i)
                gate.model.checkIdle()
            verify(!lockTest.unlocked())
            tryVerify(() => gate.lockScreen !== null)
            unlockByTyping(win)
            verify(win.sheet.opened, "the sheet stayed open")
        }

        function test_the_poll_timer_drives_the_idle_lock() {
            lockTest.reset(true, false)
            const win = openWindow()
            unlockByTyping(win)
            compare(win.gate.pollInterval, 30000)
            win.gate.pollInterval = 20
            tryVerify(() => !lockTest.unlocked(), 3000)
            tryVerify(() => win.gate.lockScreen !== null)
        }

        function test_minimising_locks_and_restoring_prompts_once() {
            lockTest.reset(true, true)
            lockTest.helloConfirms = false // cancelled
            const win = openWindow()
            tryVerify(() => win.gate.lockScreen !== null)
            tryCompare(lockTest, "prompts", 1, 2000, "one automatic prompt after the first frame")
            const screen = win.gate.lockScreen
            tryVerify(() => screen.biometricButton.visible)
            verify(win.gate.covered, "a cancelled prompt leaves the lock screen")
            compare(screen.pinField.errorText, "")
            unlockByTyping(win)

            win.showMinimized()
            tryVerify(() => !lockTest.unlocked())
            tryVerify(() => win.gate.lockScreen !== null)
            // The automatic prompt would come with the lock screen's first frame: two frames
            // later its queued call has run.
            twoFrames(win)
            verify(!win.gate.lockScreen.model.prompted, "no prompt asked while minimised")
            compare(lockTest.prompts, 1, "no prompt while minimised")
            win.showNormal()
            tryCompare(lockTest, "prompts", 2)
            // Both ways in (the showing and the first frame) have come by two frames after it.
            twoFrames(win)
            compare(lockTest.prompts, 2, "once per showing")

            // The button asks again, and a confirmation unlocks with the idle count at 0.
            for (let i = 0; i < 3; ++i)
                win.gate.model.checkIdle()
            lockTest.helloConfirms = true
            mouseClick(win.gate.lockScreen.biometricButton)
            tryVerify(() => !win.gate.covered)
            compare(lockTest.prompts, 3)
            compare(win.gate.model.idleCount, 0)
        }

        function test_windows_hello_at_the_first_showing_unlocks() {
            lockTest.reset(true, true)
            const win = openWindow()
            tryVerify(() => !win.gate.covered)
            compare(lockTest.prompts, 1)
            verify(lockTest.unlocked())
        }

        function test_render_the_lock_screen() {
            lockTest.reset(true, true)
            lockTest.helloConfirms = false
            for (const dark of [false, true]) {
                Theme.dark = dark
                const win = openWindow()
                tryVerify(() => win.gate.lockScreen !== null && win.gate.lockScreen.biometricButton.visible)
                keyClick("1")
                keyClick(Qt.Key_Return)
                tryCompare(win.gate.lockScreen.pinField, "errorText", wrongText)
                typeText("12")
                waitForRendering(win.contentItem)
                wait(300)
                const file = lockTest.outputDir + "/lock-screen-" + (dark ? "dark" : "light") + ".png"
                grabImage(win.contentItem).save(file)
                verify(lockTest.isPicture(file), file)
                win.destroy()
                wait(50)
            }
        }
    }
}
