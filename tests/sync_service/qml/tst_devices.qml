import QtQuick
import QtTest
import Bervasto.Ui
import Bervasto.Sync
import "../../support/qml/Tools.js" as Tools

// The devices screen over this device's stack, with a second device on the pretend network.
Item {
    id: root
    width: 412
    height: 860

    Component { id: devicesScreen; DevicesScreen { anchors.fill: parent } }
    // Each pairing ends with its note; each stored name shows in this device's headline.
    SignalSpy { id: pairings; signalName: "noteShown" }
    SignalSpy { id: headlines; signalName: "headlineChanged" }

    TestCase {
        id: test
        name: "Devices"
        when: windowShown

        function initTestCase() {
            verify(Rtl.apply(root.Window.window))
        }

        function init() {
            Theme.dark = false
            harness.fresh()
        }

        function shoot(item, name) {
            for (const dark of [false, true]) {
                Theme.dark = dark
                wait(300)
                const done = { saved: false }
                verify(item.grabToImage(result => {
                    done.saved = result.saveToFile(harness.screenshotDir + "/" + name + "-" + (dark ? "dark" : "light") + ".png")
                }))
                tryVerify(() => done.saved, 5000)
            }
            Theme.dark = false
        }

        function open() {
            const screen = createTemporaryObject(devicesScreen, root)
            verify(screen)
            return screen
        }

        function peerRow(screen) {
            return Tools.findAll(screen, n => n.objectName === "networkPeer" && n.visible)
        }

        function test_off_view_then_pair_by_code_and_forget() {
            const screen = open()
            shoot(screen, "devices-off")
            tryVerify(() => Tools.findVisible(screen, "syncOn") !== null, 5000)
            mouseClick(Tools.findVisible(screen, "syncOn"))
            verify(screen.syncOn)
            tryVerify(() => harness.hereEnabled() === "true", 5000)
            Tools.countFrom(pairings, screen.notes)

            // The other device shows under the network with its name as plain, elided text.
            tryVerify(() => peerRow(screen).length === 1, 10000)
            compare(peerRow(screen)[0].headline, "مكتب <b>الزمالك</b> الطويل الاسم جدا جدا جدا جدا جدا جدا")
            verify(Tools.findVisible(screen, "noPaired") !== null)
            shoot(screen, "devices-on")

            // Five digits do nothing; letters never enter the field.
            mouseClick(Tools.findOne(peerRow(screen)[0], "pairPeer"))
            const entry = screen.codeEntryDialog
            tryVerify(() => entry.opened, 5000)
            const field = Tools.findOne(entry.contentItem, "codeField")
            verify(field)
            tryVerify(() => field.input.activeFocus, 5000)
            keyClick(Qt.Key_A)
            keyClick(Qt.Key_1)
            compare(field.text, "1")
            for (const key of "2345")
                keyClick(key)
            compare(field.text, "12345")
            Tools.clickDialogButton(test, entry, "اقتران")
            // No pairing starts: the right code's below is the only one that ends.
            compare(harness.herePairedCount(), 0)
            compare(screen.notes.currentText || "", "")

            // The right code pairs both devices, and the note says so.
            const code = harness.peerShowsCode()
            mouseClick(Tools.findOne(peerRow(screen)[0], "pairPeer"))
            tryVerify(() => entry.opened, 5000)
            Tools.typeInto(test, field, code)
            Tools.clickDialogButton(test, entry, "اقتران")
            tryCompare(screen.notes, "currentText", "تم الاقتران", 10000)
            compare(harness.herePairedCount(), 1)
            tryVerify(() => harness.peerPairedCount() === 1, 5000)
            const tiles = () => Tools.findAll(screen, n => n.objectName === "pairedTile" && n.visible)
            tryVerify(() => tiles().length === 1 && tiles()[0].connected, 10000)
            compare(tiles()[0].supportingText, "جارٍ المزامنة معه")
            compare(peerRow(screen).length, 0, "a paired device shows only in the paired list")
            compare(pairings.count, 1, "one pairing ended, the five digits started none")
            compare(pairings.signalArguments[0][0], "تم الاقتران")
            shoot(screen, "devices-linked")

            // Forgetting asks first; afterwards the device is back on the network list.
            mouseClick(Tools.findOne(tiles()[0], "forgetDevice"))
            tryVerify(() => screen.forgetDialog.opened, 5000)
            verify(screen.forgetDialog.text.indexOf("سيتوقف التزامن مع \"مكتب") === 0)
            Tools.clickDialogButton(test, screen.forgetDialog, "نسيان")
            tryVerify(() => tiles().length === 0, 5000)
            tryVerify(() => peerRow(screen).length === 1, 10000)
            tryVerify(() => !harness.peerConnected(), 10000)
        }

        function test_wrong_code_shows_the_failure_note() {
            const screen = open()
            tryVerify(() => Tools.findVisible(screen, "syncOn") !== null, 5000)
            mouseClick(Tools.findVisible(screen, "syncOn"))
            tryVerify(() => peerRow(screen).length === 1, 10000)
            const code = harness.peerShowsCode()
            mouseClick(Tools.findOne(peerRow(screen)[0], "pairPeer"))
            tryVerify(() => screen.codeEntryDialog.opened, 5000)
            Tools.typeInto(test, Tools.findOne(screen.codeEntryDialog.contentItem, "codeField"),
                           code === "111111" ? "222222" : "111111")
            Tools.clickDialogButton(test, screen.codeEntryDialog, "اقتران")
            tryCompare(screen.notes, "currentText", "فشل الاقتران — تحقق من الرمز", 10000)
            compare(harness.herePairedCount(), 0)
        }

        function test_code_withdrawn_by_wrong_tries_says_so_and_offers_a_new_one() {
            const screen = open()
            mouseClick(Tools.findVisible(screen, "syncOn"))
            tryVerify(() => harness.peerSeesHere(), 10000)
            mouseClick(Tools.findVisible(screen, "showCode"))
            const dialog = screen.codeDialog
            tryVerify(() => dialog.opened, 5000)
            const codeText = Tools.findOne(dialog.contentItem, "pairingCode")
            const notice = Tools.findOne(dialog.contentItem, "codeWithdrawn")
            const renew = Tools.findOne(dialog.contentItem, "newCode")
            const shown = codeText.text.replace(/ /g, "")
            verify(!notice.visible && !renew.visible)

            // Three wrong codes from the other device withdraw it: the dead code is not shown.
            const wrong = ["000000", "000001", "000002", "000003"].filter(c => c !== shown).slice(0, 3)
            for (const code of wrong)
                verify(!harness.peerTriesCode(code), code)
            tryVerify(() => notice.visible, 5000)
            verify(!harness.herePending())
            verify(!codeText.visible)
            verify(renew.visible)
            compare(notice.text, "لم يعد هذا الرمز صالحًا بعد محاولات خاطئة. اعرض رمزًا جديدًا لإتمام الاقتران.")
            shoot(root.Window.window.contentItem, "devices-code-withdrawn")

            // The new code shows, is on offer and pairs.
            mouseClick(renew)
            tryVerify(() => codeText.visible && !notice.visible, 5000)
            verify(dialog.opened)
            const fresh = codeText.text.replace(/ /g, "")
            compare(harness.herePendingCode(), fresh)
            verify(harness.peerTriesCode(fresh))
            tryVerify(() => harness.herePairedCount() === 1, 5000)
        }

        function test_code_dialog_rename_and_nameless_device() {
            harness.rememberNameless("dev-old")
            const screen = open()
            mouseClick(Tools.findVisible(screen, "syncOn"))
            const tiles = () => Tools.findAll(screen, n => n.objectName === "pairedTile" && n.visible)
            tryVerify(() => tiles().length === 1, 5000)
            compare(tiles()[0].headline, "dev-old")
            compare(tiles()[0].supportingText, "غير متصل")

            // The code, spaced, in the digits 0 to 9; a tap outside withdraws it as "تم" does.
            mouseClick(Tools.findVisible(screen, "showCode"))
            tryVerify(() => screen.codeDialog.opened, 5000)
            const codeText = Tools.findOne(screen.codeDialog.contentItem, "pairingCode")
            const shown = codeText.text
            verify(/^[0-9]( [0-9]){5}$/.test(shown), shown)
            // A screen reader reads the code out as shown.
            compare(codeText.Accessible.role, Accessible.StaticText)
            compare(codeText.Accessible.name, shown)
            verify(harness.herePending())
            shoot(screen, "devices-code")
            mouseClick(root, 4, 4)
            tryVerify(() => !screen.codeDialog.visible, 5000)
            verify(!harness.herePending())

            // Renaming stores the trimmed name; a blank one changes nothing.
            mouseClick(Tools.findOne(screen, "renameDevice"))
            tryVerify(() => screen.renameDialog.opened, 5000)
            const nameField = Tools.findOne(screen.renameDialog.contentItem, "deviceNameField")
            compare(nameField.text, "الحاسوب")
            Tools.typeInto(test, nameField, "  مكتب المعادي  ", harness)
            compare(nameField.text, "  مكتب المعادي  ")
            Tools.clickDialogButton(test, screen.renameDialog, "حفظ")
            tryVerify(() => harness.hereName() === "مكتب المعادي", 5000)
            tryCompare(Tools.findOne(screen, "thisDevice"), "headline", "مكتب المعادي", 5000)
            // A blank name stores nothing: the next real name is the headline's only change.
            Tools.countFrom(headlines, Tools.findOne(screen, "thisDevice"))
            mouseClick(Tools.findOne(screen, "renameDevice"))
            tryVerify(() => screen.renameDialog.opened, 5000)
            Tools.typeInto(test, nameField, "   ")
            Tools.clickDialogButton(test, screen.renameDialog, "حفظ")
            mouseClick(Tools.findOne(screen, "renameDevice"))
            tryVerify(() => screen.renameDialog.opened, 5000)
            Tools.typeInto(test, nameField, "Maadi")
            Tools.clickDialogButton(test, screen.renameDialog, "حفظ")
            tryCompare(Tools.findOne(screen, "thisDevice"), "headline", "Maadi", 5000)
            compare(harness.hereName(), "Maadi")
            compare(headlines.count, 1, "the blank name changed nothing")
        }
    }
}
