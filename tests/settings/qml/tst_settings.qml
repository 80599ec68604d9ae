import QtQuick
import QtTest
import Bervasto.Ui
import Bervasto.Navigation
import Bervasto.Shell
import Bervasto.Settings
import "../../support/qml/Tools.js" as Tools

Item {
    id: root
    width: 480
    height: 1100

    AppNavigator {
        id: navigator
        anchors.fill: parent
    }

    // What the screen set off, counted from the moment a test points them at it.
    SignalSpy { id: removals; signalName: "removingChanged" }
    SignalSpy { id: removeFailures; signalName: "removeFailed" }
    SignalSpy { id: pinReads; signalName: "loadingChanged" }
    SignalSpy { id: backupWork; signalName: "busyChanged" }
    SignalSpy { id: exports; signalName: "exportFinished" }

    TestCase {
        id: test
        name: "Settings"
        when: windowShown

        property var screen: null

        function initTestCase() {
            verify(Rtl.apply(root.Window.window))
        }

        function open(version) {
            harness.reset(version === undefined ? "1.4.2" : version)
            Router.go("/")
            Router.push("/settings")
            tryCompare(navigator, "busy", false)
            screen = navigator.currentItem
            compare(screen.objectName, "settingsScreen")
            // Settled: the PIN state, the sync value and the version are read.
            tryVerify(() => screen.pinSetting.hasValue && screen.syncSetting.hasValue
                      && (screen.versionSetting.hasValue || screen.versionSetting.hasError))
            return screen
        }

        function cleanup() {
            harness.storeFails = false
            harness.failChangeOf = ""
            harness.storeAsync = false
            Router.go("/")
            tryCompare(navigator, "busy", false)
        }

        function row(name) {
            return Tools.findOne(screen, name)
        }

        function texts(item) {
            return Tools.findAll(item, n => n.text !== undefined && n.font !== undefined && n.visible).map(n => n.text)
        }

        // The button with this text in a dialog (its footer is outside its content).
        function dialogButton(dialog, text) {
            const found = Tools.findAll(dialog.background.parent,
                                        n => n.text === text && n.clicked !== undefined && n.visible)
            verify(found.length === 1, "one button " + text)
            return found[0]
        }

        // Promise reactions run in the order they were queued: once one queued now has run, so
        // has every one queued before it (what a closed dialog's answer set off).
        function settlePromises() {
            const done = { ran: false }
            Promise.resolve().then(() => { done.ran = true })
            tryVerify(() => done.ran, 5000, "the queued promise reactions run")
        }

        function count(spy, target) {
            spy.clear()
            spy.target = target
        }

        function shownNote() {
            return screen.notes.showing ? screen.notes.currentText : ""
        }

        // Types `text` key by key into the field that has the focus.
        function typeKeys(text) {
            for (const c of text)
                keyClick(c)
        }

        // The password dialog, answered with `text` (null: "إلغاء"), typed key by key; an export's
        // dialog gets it twice.
        function answerPassword(text) {
            tryVerify(() => BackupPassword.current !== null && BackupPassword.current.opened)
            const dialog = BackupPassword.current
            compare(dialog.title, "كلمة مرور النسخة")
            compare(dialog.field.label, "كلمة المرور")
            compare(dialog.field.echoMode, TextInput.Password)
            tryVerify(() => dialog.field.input.activeFocus)
            if (text === null) {
                mouseClick(dialogButton(dialog, "إلغاء"))
            } else {
                typeKeys(text)
                if (dialog.confirming) {
                    keyClick(Qt.Key_Return)
                    tryVerify(() => dialog.confirmField.input.activeFocus)
                    typeKeys(text)
                }
                compare(dialog.password, text)
                mouseClick(dialogButton(dialog, "متابعة"))
            }
            tryCompare(BackupPassword, "current", null)
        }

        function test_sections_in_order_with_their_rows() {
            open()
            compare(screen.title, "الإعدادات")
            verify(Tools.backButton(screen) !== null)
            const headings = Tools.findAll(screen.list, n => n.Accessible.role === Accessible.Heading).map(n => n.text)
            compare(headings, ["المظهر", "الأمان", "المزامنة", "النسخ الاحتياطي", "المساعدة", "عن البرنامج"])
            const rows = Tools.findAll(screen.list, n => n.headline !== undefined && n.visible).map(n => n.headline)
            compare(rows, ["قفل التطبيق", "المزامنة بين الأجهزة", "الأجهزة", "تصدير نسخة احتياطية", "استيراد نسخة",
                           "المساعدة والشرح", "Bervasto"])
            const control = row("themeMode")
            compare(control.count, 3)
            compare([0, 1, 2].map(i => control.labelAt(i)), ["النظام", "فاتح", "داكن"])
            compare(row("lockSwitch").supportingText, "رقم سري عند فتح التطبيق")
            compare(row("syncSwitch").supportingText, "مزامنة تلقائية على نفس شبكة الواي فاي")
            compare(row("exportRow").supportingText, "ملف مشفّر بكلمة مرور")
            compare(row("versionRow").supportingText, "الإصدار ١.٤.٢")
            compare(row("versionRow").leadingIconName, "balance")
            // Each section but the last ends with a divider, and the version is the last row.
            const dividers = Tools.findAll(screen.list, n => n.height === 1 && n.color !== undefined && n.visible)
            compare(dividers.length, 5)
            verify(dividers[4].y < row("versionRow").y)
        }

        function test_a_version_that_cannot_be_read_shows_no_subtitle() {
            open("")
            verify(screen.versionSetting.hasError)
            compare(row("versionRow").headline, "Bervasto")
            compare(row("versionRow").supportingText, "")
        }

        function test_the_theme_mode_follows_the_chosen_part() {
            open()
            const control = row("themeMode")
            compare(screen.themeSetting.value, 0)
            compare(control.currentIndex, 0)
            const segments = Tools.findAll(control, n => n.selected !== undefined)
            compare(segments.length, 3)
            mouseClick(segments[2])
            compare(screen.themeSetting.value, 2)
            compare(segments.filter(s => s.selected).length, 1)
            verify(segments[2].selected)
            mouseClick(segments[1])
            compare(screen.themeSetting.value, 1)
            // Chosen elsewhere, the control follows.
            screen.themeSetting.set(0)
            tryCompare(control, "currentIndex", 0)
        }

        function sheet() {
            return findChild(root.Window.window.contentItem, "setPinSheet")
        }

        function test_lock_on_opens_the_sheet_and_stays_off_until_a_pin_is_saved() {
            open()
            const lock = row("lockSwitch")
            verify(!lock.on)
            verify(!row("changePinRow").visible)
            mouseClick(lock.toggle)
            let pinSheet = null
            tryVerify(() => (pinSheet = sheet()) !== null && pinSheet.opened)
            verify(!lock.on)
            // Closed without saving: still off, nothing stored.
            pinSheet.close()
            tryVerify(() => sheet() === null)
            verify(!lock.on)
            verify(!row("changePinRow").visible)
            verify(!harness.pinStored())

            mouseClick(lock)
            tryVerify(() => (pinSheet = sheet()) !== null && pinSheet.opened)
            pinSheet.pinField.text = "5791"
            pinSheet.confirmField.text = "5791"
            Tools.click(test, pinSheet.saveButton)
            tryVerify(() => lock.on)
            verify(harness.pinStored())
            verify(row("changePinRow").visible)
            tryCompare(screen.notes, "currentText", "تم تعيين الرقم السري")
        }

        function test_lock_off_asks_and_a_no_keeps_the_pin() {
            open()
            harness.setPin("2468")
            const lock = row("lockSwitch")
            tryVerify(() => lock.on)
            verify(row("changePinRow").visible)
            const dialog = screen.removePinDialog
            // A removal starts at once: counted, none must start.
            count(removals, screen.pinSetting)
            // "إلغاء", then Escape, then a tap outside: each leaves the PIN.
            mouseClick(lock.toggle)
            tryVerify(() => dialog.opened)
            compare(dialog.title, "إيقاف القفل")
            compare(dialog.text, "سيتم حذف الرقم السري وإيقاف قفل التطبيق.")
            mouseClick(dialogButton(dialog, "إلغاء"))
            tryVerify(() => !dialog.visible)
            mouseClick(lock)
            tryVerify(() => dialog.opened)
            keyClick(Qt.Key_Escape)
            tryVerify(() => !dialog.visible)
            mouseClick(lock)
            tryVerify(() => dialog.opened)
            mouseClick(root, 5, 5)
            tryVerify(() => !dialog.visible)
            settlePromises()
            compare(removals.count, 0, "no removal started")
            verify(harness.pinStored())
            verify(lock.on)
            compare(shownNote(), "")
        }

        function test_lock_off_confirmed_removes_the_pin() {
            open()
            harness.setPin("2468")
            const lock = row("lockSwitch")
            tryVerify(() => lock.on)
            mouseClick(lock.toggle)
            const dialog = screen.removePinDialog
            tryVerify(() => dialog.opened)
            compare(dialog.currentField.label, "الرقم السري الحالي")
            tryVerify(() => dialog.currentField.input.activeFocus)
            typeKeys("2468")
            mouseClick(dialogButton(dialog, "إيقاف"))
            tryVerify(() => !lock.on)
            tryVerify(() => !dialog.visible)
            verify(!harness.pinStored())
            verify(!row("changePinRow").visible)
            tryCompare(screen.notes, "currentText", "تم إيقاف القفل")
        }

        // The store fails a change of the removal: the dialog closes, the note says so, and once
        // the PIN state has been read again the switch shows what is stored: still on when the
        // PIN's hash could not be removed, off when it had gone before the salt's removal failed.
        function test_a_failed_removal_says_so_and_the_switch_shows_what_is_stored_data() {
            return [
                { tag: "the hash stays", failing: "pin_hash", stillSet: true },
                { tag: "the hash has gone", failing: "pin_salt", stillSet: false }
            ]
        }

        function test_a_failed_removal_says_so_and_the_switch_shows_what_is_stored(data) {
            open()
            harness.setPin("2468")
            const lock = row("lockSwitch")
            tryVerify(() => lock.on)
            mouseClick(lock.toggle)
            tryVerify(() => screen.removePinDialog.opened)
            Tools.typeInto(test, screen.removePinDialog.currentField, "2468")
            harness.failChangeOf = data.failing
            harness.storeAsync = true
            count(removeFailures, screen.pinSetting)
            count(pinReads, screen.pinSetting)
            mouseClick(dialogButton(screen.removePinDialog, "إيقاف"))
            tryCompare(removeFailures, "count", 1, 5000, "the removal fails")
            verify(harness.hasStored(data.failing), data.failing + " is still stored")
            // Read again: the state went to loading and back.
            tryVerify(() => pinReads.count >= 2 && !screen.pinSetting.loading, 5000, "the PIN state is read again")
            compare(harness.pinStored(), data.stillSet)
            compare(lock.on, data.stillSet, "the switch's state")
            compare(lock.toggle.checked, data.stillSet, "the switch as drawn")
            compare(row("changePinRow").visible, data.stillSet)
            tryVerify(() => !screen.removePinDialog.visible)
            tryCompare(screen.notes, "currentText", "تعذّر إيقاف الرقم السري، حاول مرة أخرى")
        }

        // The removal asks for the current PIN: a wrong one keeps the PIN and the dialog, and
        // counts like a wrong PIN on the lock screen; the fifth locks out, and then even the
        // right one is refused.
        function test_lock_off_asks_for_the_current_pin() {
            open()
            harness.setPin("2468")
            const lock = row("lockSwitch")
            tryVerify(() => lock.on)
            const dialog = screen.removePinDialog
            const field = dialog.currentField
            mouseClick(lock.toggle)
            tryVerify(() => dialog.opened)
            Tools.typeInto(test, field, "1111")
            mouseClick(dialogButton(dialog, "إيقاف"))
            tryCompare(field, "errorText", "رقم سري خاطئ")
            compare(field.text, "")
            verify(dialog.opened)
            verify(harness.pinStored())
            compare(harness.stored("pin_attempts"), "1")
            verify(lock.on)
            compare(shownNote(), "")
            // Enter in the field asks as the button does.
            Tools.typeInto(test, field, "2468")
            keyClick(Qt.Key_Return)
            tryVerify(() => !lock.on)
            tryVerify(() => !dialog.visible)
            verify(!harness.pinStored())
            tryCompare(screen.notes, "currentText", "تم إيقاف القفل")
        }

        function test_lock_off_during_a_lockout_is_refused() {
            open()
            harness.setPin("2468")
            const lock = row("lockSwitch")
            tryVerify(() => lock.on)
            const dialog = screen.removePinDialog
            const field = dialog.currentField
            mouseClick(lock.toggle)
            tryVerify(() => dialog.opened)
            for (let i = 1; i <= 5; ++i) {
                Tools.typeInto(test, field, "1111")
                mouseClick(dialogButton(dialog, "إيقاف"))
                tryVerify(() => harness.stored("pin_attempts") === String(i))
                tryCompare(field, "errorText", i < 5 ? "رقم سري خاطئ" : "تم تجاوز عدد المحاولات، حاول لاحقًا")
            }
            Tools.typeInto(test, field, "2468")
            mouseClick(dialogButton(dialog, "إيقاف"))
            tryVerify(() => !screen.pinSetting.removing && field.text === "")
            compare(field.errorText, "تم تجاوز عدد المحاولات، حاول لاحقًا")
            verify(harness.pinStored())
            compare(harness.stored("pin_attempts"), "5")
            // Asked again during the lockout, the dialog says so at once.
            mouseClick(dialogButton(dialog, "إلغاء"))
            tryVerify(() => !dialog.visible)
            mouseClick(lock)
            tryVerify(() => dialog.opened)
            tryCompare(field, "errorText", "تم تجاوز عدد المحاولات، حاول لاحقًا")
            mouseClick(dialogButton(dialog, "إلغاء"))
            tryVerify(() => !dialog.visible)
            verify(lock.on)
        }

        // Changing the PIN from its row asks for the current one first.
        function test_change_pin_needs_the_current_pin() {
            open()
            harness.setPin("2468")
            tryVerify(() => row("changePinRow").visible)
            const before = harness.stored("pin_hash")
            mouseClick(row("changePinRow"))
            let pinSheet = null
            tryVerify(() => (pinSheet = sheet()) !== null && pinSheet.opened)
            tryVerify(() => pinSheet.currentField.visible && pinSheet.currentField.input.activeFocus)
            Tools.typeInto(test, pinSheet.currentField, "9999")
            Tools.typeInto(test, pinSheet.pinField, "1357")
            Tools.typeInto(test, pinSheet.confirmField, "1357")
            Tools.click(test, pinSheet.saveButton)
            tryCompare(pinSheet.currentField, "errorText", "رقم سري خاطئ")
            verify(pinSheet.opened)
            compare(harness.stored("pin_hash"), before)
            compare(harness.stored("pin_attempts"), "1")
            Tools.typeInto(test, pinSheet.currentField, "2468")
            Tools.click(test, pinSheet.saveButton)
            tryVerify(() => sheet() === null)
            verify(harness.stored("pin_hash") !== before)
            compare(harness.stored("pin_attempts"), "0")
            tryCompare(screen.notes, "currentText", "تم تعيين الرقم السري")
        }

        function test_change_pin_opens_the_sheet() {
            open()
            harness.setPin("2468")
            tryVerify(() => row("changePinRow").visible)
            compare(row("changePinRow").headline, "تغيير الرقم السري")
            mouseClick(row("changePinRow"))
            let pinSheet = null
            tryVerify(() => (pinSheet = sheet()) !== null && pinSheet.opened)
            pinSheet.close()
            tryVerify(() => sheet() === null)
        }

        function test_the_sync_switch_writes_sync_enabled() {
            open()
            const sync = row("syncSwitch")
            verify(!sync.on)
            verify(!harness.hasStored("sync_enabled"))
            // The switch takes the new value at once; the store follows.
            mouseClick(sync.toggle)
            verify(sync.on)
            tryVerify(() => harness.stored("sync_enabled") === "true")
            mouseClick(sync)
            verify(!sync.on)
            tryVerify(() => harness.stored("sync_enabled") === "false")
        }

        function test_the_sync_switch_shows_the_stored_value() {
            // Only "true" is on; a read that fails shows off.
            const cases = [["true", false, true], ["yes", false, false], ["true", true, false]]
            for (const [value, fails, on] of cases) {
                harness.reset("1.4.2")
                harness.store("sync_enabled", value)
                harness.storeFails = fails
                Router.go("/")
                Router.push("/settings")
                tryCompare(navigator, "busy", false)
                screen = navigator.currentItem
                tryVerify(() => screen.syncSetting.hasValue || screen.syncSetting.hasError)
                compare(row("syncSwitch").on, on, value + (fails ? ", failing" : ""))
                harness.storeFails = false
            }
        }

        function test_help_and_devices_are_pushed() {
            open()
            mouseClick(row("helpRow"))
            tryCompare(navigator, "busy", false)
            compare(navigator.currentItem.title, "المساعدة")
            Router.back("/")
            tryCompare(navigator, "busy", false)
            screen = navigator.currentItem
            compare(screen.objectName, "settingsScreen")
            mouseClick(row("devicesRow"))
            tryCompare(navigator, "busy", false)
            compare(navigator.currentItem.title, "الأجهزة")
        }

        function proposedName() {
            const day = new Date(1700000000000)
            const two = n => (n < 10 ? "0" : "") + n
            return "bervasto-backup-" + day.getFullYear() + "-" + two(day.getMonth() + 1) + "-" + two(day.getDate()) + ".db"
        }

        function test_export_saves_the_backup_where_chosen() {
            open()
            harness.addCase("101")
            harness.addCase("202")
            const target = harness.path("chosen-export.db")
            harness.saveAnswer = target
            mouseClick(row("exportRow"))
            // A quote and a trailing space are part of the password.
            answerPassword("pa'ss ")
            tryCompare(screen.notes, "currentText", "تم حفظ النسخة الاحتياطية")
            compare(harness.dialogs, ["getSavePath|حفظ النسخة الاحتياطية|" + proposedName()])
            compare(harness.backupCaseNumbers(target, "pa'ss "), ["101", "202"])
            compare(harness.backupCaseNumbers(target, "pa'ss"), ["failed"])
            verify(/^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}$/.test(harness.stored("last_backup_at")))
        }

        function test_export_asks_twice_and_goes_on_only_when_both_are_the_same() {
            open()
            harness.addCase("7")
            const target = harness.path("confirmed.db")
            harness.saveAnswer = target
            mouseClick(row("exportRow"))
            tryVerify(() => BackupPassword.current !== null && BackupPassword.current.opened)
            const dialog = BackupPassword.current
            const go = dialogButton(dialog, "متابعة")
            verify(dialog.confirmField.visible)
            compare(dialog.confirmField.label, "تأكيد كلمة المرور")
            compare(dialog.confirmField.echoMode, TextInput.Password)
            tryVerify(() => dialog.field.input.activeFocus)
            typeKeys("secret")
            verify(!go.enabled)
            // Enter goes on to the second field.
            keyClick(Qt.Key_Return)
            tryVerify(() => dialog.confirmField.input.activeFocus)
            typeKeys("secreT")
            verify(!go.enabled)
            // Neither Enter nor a click goes on while they differ.
            keyClick(Qt.Key_Return)
            mouseClick(go)
            verify(dialog.opened)
            compare(BackupPassword.current, dialog)
            compare(harness.dialogs, [])
            keyClick(Qt.Key_Backspace)
            typeKeys("t")
            verify(go.enabled)
            // A change to the first makes them differ again.
            dialog.field.forceInputFocus()
            keyClick(Qt.Key_End)
            typeKeys("!")
            verify(!go.enabled)
            keyClick(Qt.Key_Backspace)
            verify(go.enabled)
            keyClick(Qt.Key_Return)
            tryVerify(() => dialog.confirmField.input.activeFocus)
            keyClick(Qt.Key_Return)
            tryCompare(BackupPassword, "current", null)
            tryCompare(screen.notes, "currentText", "تم حفظ النسخة الاحتياطية")
            compare(harness.backupCaseNumbers(target, "secret"), ["7"])
        }

        function test_export_says_beside_the_confirmation_why_it_waits() {
            open()
            mouseClick(row("exportRow"))
            tryVerify(() => BackupPassword.current !== null && BackupPassword.current.opened)
            const dialog = BackupPassword.current
            const go = dialogButton(dialog, "متابعة")
            tryVerify(() => dialog.field.input.activeFocus)
            typeKeys("secret")
            // Nothing typed in the confirmation yet: no complaint.
            compare(dialog.confirmField.errorText, "")
            keyClick(Qt.Key_Return)
            tryVerify(() => dialog.confirmField.input.activeFocus)
            typeKeys("secreT")
            verify(!go.enabled)
            compare(dialog.confirmField.errorText, "كلمتا المرور غير متطابقتين")
            keyClick(Qt.Key_Backspace)
            typeKeys("t")
            verify(go.enabled)
            compare(dialog.confirmField.errorText, "")
            mouseClick(dialogButton(dialog, "إلغاء"))
            tryCompare(BackupPassword, "current", null)
        }

        function test_import_asks_for_the_password_once() {
            open()
            const file = harness.path("once.db")
            harness.makeBackup(file, "pw", ["88"])
            harness.openAnswer = file
            mouseClick(row("importRow"))
            tryVerify(() => BackupPassword.current !== null && BackupPassword.current.opened)
            const dialog = BackupPassword.current
            verify(!dialog.confirmField.visible)
            tryVerify(() => dialog.field.input.activeFocus)
            typeKeys("pw")
            verify(dialogButton(dialog, "متابعة").enabled)
            keyClick(Qt.Key_Return)
            tryCompare(BackupPassword, "current", null)
            tryCompare(screen.notes, "currentText", "تم استيراد ١ عنصر")
            compare(harness.caseNumbers(), ["88"])
        }

        function test_export_stops_silently_without_a_password_or_a_place() {
            open()
            harness.saveAnswer = harness.path("never.db")
            count(backupWork, screen.backup)
            count(exports, screen.backup)
            // Cancelled, then empty: no save dialog, no note.
            mouseClick(row("exportRow"))
            answerPassword(null)
            mouseClick(row("exportRow"))
            answerPassword("")
            settlePromises()
            compare(backupWork.count, 0, "no export started")
            compare(harness.dialogs, [])
            // The save dialog cancelled: nothing saved or recorded.
            harness.saveAnswer = ""
            mouseClick(row("exportRow"))
            answerPassword("secret")
            tryCompare(harness, "dialogs", ["getSavePath|حفظ النسخة الاحتياطية|" + proposedName()])
            // The note goes with the end of the export: an empty one shows nothing.
            tryCompare(exports, "count", 1, 5000)
            compare(exports.signalArguments[0][0], "")
            verify(!screen.backup.busy)
            compare(shownNote(), "")
            verify(!harness.hasStored("last_backup_at"))
            verify(!harness.exists(harness.path("never.db")))
        }

        function test_an_export_that_cannot_be_saved_says_so() {
            open()
            harness.saveAnswer = harness.path("no-such-folder/backup.db")
            mouseClick(row("exportRow"))
            answerPassword("secret")
            tryCompare(screen.notes, "currentText", "تعذّر حفظ النسخة")
            verify(!harness.hasStored("last_backup_at"))
        }

        function test_import_merges_the_chosen_file() {
            open()
            harness.addCase("1")
            const file = harness.path("to-import.db")
            harness.makeBackup(file, "pw", ["30", "40"])
            const before = harness.digest(file)
            harness.openAnswer = file
            mouseClick(row("importRow"))
            answerPassword("pw")
            tryCompare(screen.notes, "currentText", "تم استيراد ٢ عنصر")
            compare(harness.dialogs, ["openFile||"])
            compare(harness.caseNumbers(), ["1", "30", "40"])
            compare(harness.digest(file), before)
            // Everything is already there: nothing more is written.
            screen.notes.clearNotes()
            mouseClick(row("importRow"))
            answerPassword("pw")
            tryCompare(screen.notes, "currentText", "تم استيراد ٠ عنصر")
            compare(harness.caseNumbers(), ["1", "30", "40"])
        }

        function test_import_failures_give_the_one_note_and_merge_nothing() {
            open()
            const good = harness.path("good.db")
            harness.makeBackup(good, "right", ["55"])
            const plain = harness.path("not-a-backup.txt")
            harness.writeBytes(plain, "just some text, not a database")
            const cases = [[good, "wrong"], [plain, "right"]]
            for (const [file, password] of cases) {
                screen.notes.clearNotes()
                harness.openAnswer = file
                mouseClick(row("importRow"))
                answerPassword(password)
                tryCompare(screen.notes, "currentText", "كلمة المرور غير صحيحة أو الملف تالف")
            }
            compare(harness.caseNumbers(), [])
        }

        // A backup that runs for more than a moment shows its progress on its own row, and only
        // then: the export's bar follows the share of the copy, the import shows the busy
        // indicator; both go when the work ends.
        function test_a_long_backup_shows_its_progress_on_its_row() {
            open()
            harness.addCase("5")
            harness.addDocument(12)
            harness.saveAnswer = harness.path("slow-export.db")
            const exporting = row("exportProgress")
            const importing = row("importProgress")
            let shownAtStart = null
            let held = false
            const watch = () => {
                if (screen.backup.exporting && shownAtStart === null)
                    shownAtStart = exporting.visible
                // Held between two steps of the copy.
                if (!held && screen.backup.progress > 0 && screen.backup.progress < 1) {
                    held = true
                    harness.holdDatabase()
                }
            }
            screen.backup.workChanged.connect(watch)
            screen.backup.progressChanged.connect(watch)
            mouseClick(row("exportRow"))
            answerPassword("secret")
            tryVerify(() => held)
            tryVerify(() => exporting.visible)
            compare(shownAtStart, false)
            verify(exporting.bar.visible)
            verify(!exporting.spinner.visible)
            compare(exporting.bar.value, screen.backup.progress)
            verify(exporting.bar.position > 0 && exporting.bar.position < 1)
            verify(!importing.visible)
            harness.releaseDatabase()
            tryCompare(screen.notes, "currentText", "تم حفظ النسخة الاحتياطية")
            verify(!exporting.visible)
            screen.backup.workChanged.disconnect(watch)
            screen.backup.progressChanged.disconnect(watch)
            compare(harness.backupCaseNumbers(harness.path("slow-export.db"), "secret"), ["5"])

            screen.notes.clearNotes()
            const file = harness.path("slow-import.db")
            harness.makeBackup(file, "pw", ["9"])
            harness.openAnswer = file
            mouseClick(row("importRow"))
            tryVerify(() => BackupPassword.current !== null && BackupPassword.current.opened)
            // The merge waits for the live database.
            harness.holdDatabase()
            answerPassword("pw")
            tryVerify(() => importing.visible)
            verify(importing.spinner.visible && importing.spinner.running)
            verify(!importing.bar.visible)
            verify(!exporting.visible)
            harness.releaseDatabase()
            tryCompare(screen.notes, "currentText", "تم استيراد ١ عنصر")
            verify(!importing.visible)
        }

        function test_import_stops_without_a_file_or_a_password() {
            open()
            const file = harness.path("unused.db")
            harness.makeBackup(file, "pw", ["77"])
            // No file chosen: no password asked.
            harness.openAnswer = ""
            count(backupWork, screen.backup)
            mouseClick(row("importRow"))
            tryCompare(harness, "dialogs", ["openFile||"])
            // Busy while the file is chosen, then not: the choice has come back.
            tryCompare(backupWork, "count", 2, 5000)
            verify(!screen.backup.busy)
            compare(BackupPassword.current, null)
            // A file, then an empty password: nothing imported, nothing shown.
            harness.openAnswer = file
            mouseClick(row("importRow"))
            answerPassword("")
            tryCompare(backupWork, "count", 4, 5000)
            settlePromises()
            compare(backupWork.count, 4, "no import started")
            compare(shownNote(), "")
            compare(harness.caseNumbers(), [])
        }
    }
}
