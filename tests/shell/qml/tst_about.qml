import QtQuick
import QtTest
import Bervasto.Ui
import Bervasto.Navigation
import Bervasto.Shell
import "../../support/qml/Tools.js" as Tools

Item {
    id: root
    width: 480
    height: 700

    AppNavigator {
        id: navigator
        anchors.fill: parent
    }

    SignalSpy { id: hides; signalName: "noteHidden" }

    TestCase {
        id: test
        name: "AboutAndReport"
        when: windowShown

        function initTestCase() {
            verify(Rtl.apply(root.Window.window))
        }

        function open(location) {
            Router.go("/")
            Router.push(location)
            tryCompare(navigator, "busy", false)
            return navigator.currentItem
        }

        // The timer that ends the note on show (a note host holds one).
        function noteTimer(notes) {
            const found = Array.from(notes.resources).filter(o => o.interval !== undefined && o.triggered !== undefined)
            compare(found.length, 1, "one timer in the note host")
            return found[0]
        }

        function texts(item) {
            return Tools.findAll(item, n => n.text !== undefined && n.font !== undefined && n.visible).map(n => n.text)
        }

        function test_about_shows_its_fixed_version() {
            const about = open("/about")
            compare(about.title, "عن البرنامج")
            verify(Tools.backButton(about) !== null)
            compare(Tools.findOne(about, "aboutVersion").text, "الإصدار ١.٠.٠")
            const shown = texts(about)
            verify(shown.indexOf("Bervasto") >= 0)
            verify(shown.indexOf("TORQUIL") >= 0)
            verify(shown.indexOf("برنامج إدارة مكتب المحاماة — يعمل دون اتصال بالإنترنت، وبياناته مشفّرة على الجهاز. لإدارة الموكلين والقضايا والجلسات والمهام والمصاريف والأتعاب والمستندات والتوكيلات.") >= 0)
            verify(Tools.findAll(about, n => n.toString().indexOf("AppLogo") >= 0).length === 1)
        }

        function test_report_shows_the_address_left_to_right() {
            const report = open("/report-problem")
            compare(report.title, "أبلغ عن مشكلة")
            verify(texts(report).indexOf("لأي مشكلة أو اقتراح، راسلنا على البريد التالي مع وصف المشكلة وخطوات الوصول إليها:") >= 0)
            const address = Tools.findOne(report, "supportAddress")
            compare(address.text, SupportInfo.email)
            verify(/^[^@\s]+@[^@\s]+$/.test(SupportInfo.email))
            compare(address.effectiveHorizontalAlignment, Text.AlignLeft)
            compare(report.copyButton.toolTip, "نسخ")
            compare(report.copyButton.iconName, "content_copy")
        }

        function test_copy_puts_the_address_alone_on_the_clipboard_and_shows_the_note() {
            const report = open("/report-problem")
            const notes = report.notes
            Clipboard.setText("something else")
            mouseClick(report.copyButton)
            compare(Clipboard.text(), SupportInfo.email)
            tryCompare(notes, "showing", true)
            compare(notes.currentText, "تم نسخ البريد")
            compare(notes.currentActionText, "")
            // The standard note: full width on the bottom edge.
            compare(notes.currentFloating, false)
            compare(notes.noteItem.width, report.width)
            fuzzyCompare(notes.noteItem.y + notes.noteItem.height, report.height, 0.5)

            // Copying again shows the note again, after the first.
            mouseClick(report.copyButton)
            compare(Clipboard.text(), SupportInfo.email)
            compare(notes.queued, 1)
            let shown = 0
            notes.noteShown.connect(text => { if (text === "تم نسخ البريد") shown++ })
            notes.hideCurrent()
            tryCompare(notes, "queued", 0)
            compare(shown, 1)
            tryCompare(notes, "currentText", "تم نسخ البريد")

            // It stays its four seconds: once it has come in, its timer runs for 4000 ms, and it
            // goes when that timer fires. A note that has started going ignores any later reason,
            // so the reason it gives says what ended it.
            tryCompare(notes, "leaving", false)
            const timer = noteTimer(notes)
            tryVerify(() => timer.running, 5000, "the note's time runs once it has come in")
            compare(timer.interval, 4000)
            const fired = []
            const onFired = () => fired.push(timer.interval)
            timer.triggered.connect(onFired)
            Tools.countFrom(hides, notes)
            tryCompare(hides, "count", 1, 20000, "the note goes")
            timer.triggered.disconnect(onFired)
            compare(hides.signalArguments[0][0], "تم نسخ البريد")
            compare(hides.signalArguments[0][1], "timeout", "it goes because its time is up")
            compare(fired, [4000], "the time it had")
            verify(!notes.showing)
        }

        function test_leaving_the_page_after_copying_shows_no_note_elsewhere() {
            const report = open("/report-problem")
            Tools.click(test, report.copyButton)
            Router.back()
            tryCompare(navigator, "busy", false)
            compare(Clipboard.text(), SupportInfo.email)
            compare(navigator.depth, 1)
            // The shell below has no note of the report page.
            compare(Tools.findAll(navigator.currentItem, n => n.currentText === "تم نسخ البريد").length, 0)
        }
    }
}
