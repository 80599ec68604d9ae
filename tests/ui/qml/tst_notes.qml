import QtQuick
import QtTest
import Bervasto.Ui

Item {
    id: root
    width: 800
    height: 600

    NoteHost {
        id: host
        anchors.fill: parent
    }

    SignalSpy { id: shown; target: host; signalName: "noteShown" }
    SignalSpy { id: hidden; target: host; signalName: "noteHidden" }

    TestCase {
        name: "Notes"
        when: windowShown

        property int undone: 0

        function init() {
            undone = 0
            host.clearNotes()
            tryCompare(host, "showing", false, 2000)
            shown.clear()
            hidden.clear()
        }

        function test_saved_note_replaces_undo_note_and_leaves_after_two_seconds() {
            Feedback.showUndoDeleteSnack(host, "تم حذف المهمة", () => undone++)
            tryCompare(host, "currentText", "تم حذف المهمة")
            compare(host.currentActionText, "تراجع")

            Feedback.showSavedSnack(host, true)
            // The undo note leaves at once; its action can no longer run.
            verify(host.leaving)
            host.runAction()
            compare(undone, 0)

            tryCompare(host, "currentText", "تمت الإضافة", 1000)
            compare(host.currentActionText, "")
            // Its two seconds: once it has come in its timer runs for 2000 ms, and it goes when that
            // timer fires (a note that has started going keeps the reason it went for).
            const timer = noteTimer()
            tryVerify(() => timer.running, 5000, "the saved note's time runs once it has come in")
            const fired = []
            const onFired = () => fired.push(timer.interval)
            timer.triggered.connect(onFired)
            tryCompare(host, "showing", false, 20000)
            timer.triggered.disconnect(onFired)
            compare(fired, [2000], "the time it had")
            compare(undone, 0)
            compare(hidden.signalArguments[0][1], "cleared")
            compare(hidden.signalArguments[1][1], "timeout")
        }

        // The timer that ends the note on show (a note host holds one).
        function noteTimer() {
            const found = Array.from(host.resources).filter(o => o.interval !== undefined && o.triggered !== undefined)
            compare(found.length, 1, "one timer in the note host")
            return found[0]
        }

        // A screen reader that asks only once the note has gone still hears its text, and the same
        // text twice is announced twice.
        function test_a_note_keeps_its_spoken_text_after_it_goes() {
            const names = []
            const onName = () => names.push(host.noteItem.Accessible.name)
            host.noteItem.Accessible.nameChanged.connect(onName)
            Feedback.showSavedSnack(host, false)
            tryCompare(host, "currentText", "تم الحفظ")
            compare(host.noteItem.Accessible.name, "تم الحفظ")
            host.hideCurrent("swipe")
            tryCompare(host, "showing", false, 5000)
            compare(host.noteItem.Accessible.name, "تم الحفظ", "kept once the note has gone")
            Feedback.showSavedSnack(host, false)
            tryCompare(host, "currentText", "تم الحفظ")
            host.noteItem.Accessible.nameChanged.disconnect(onName)
            compare(names.filter(n => n === "تم الحفظ").length, 2, "each note is a change to its text")
        }

        function test_saved_note_texts_data() {
            return [{ tag: "new", isNew: true, text: "تمت الإضافة" },
                    { tag: "existing", isNew: false, text: "تم الحفظ" }]
        }
        function test_saved_note_texts(data) {
            Feedback.showSavedSnack(host, data.isNew)
            tryCompare(host, "currentText", data.text)
        }

        function test_undo_note_stays_until_acted_on_and_runs_once() {
            Feedback.showUndoDeleteSnack(host, "تم حذف المحضر", () => undone++)
            tryCompare(host, "currentText", "تم حذف المحضر")
            wait(5600)
            verify(host.showing)
            compare(host.currentText, "تم حذف المحضر")

            const button = host.actionButton
            tryVerify(() => button.visible && host.noteItem.opacity === 1)
            mouseClick(button)
            mouseClick(button)
            host.runAction()
            compare(undone, 1)
            tryCompare(host, "showing", false, 1000)
            compare(undone, 1)
            compare(hidden.signalArguments[hidden.count - 1][1], "action")
        }

        function test_two_saves_in_quick_succession_show_only_the_second() {
            Feedback.showSavedSnack(host, false)
            Feedback.showSavedSnack(host, true)
            tryCompare(host, "currentText", "تمت الإضافة", 1000)
            compare(host.queued, 0)
            // The first one never stayed: it was cleared before its time ran out.
            compare(hidden.count, 1)
            compare(hidden.signalArguments[0][0], "تم الحفظ")
            compare(hidden.signalArguments[0][1], "cleared")
        }

        function test_clear_drops_queued_notes() {
            host.show({ text: "أ", duration: 4000 })
            host.show({ text: "ب", duration: 4000 })
            host.show({ text: "ج", duration: 4000 })
            compare(host.queued, 2)
            host.clearNotes()
            compare(host.queued, 0)
            tryCompare(host, "showing", false, 1000)
            compare(shown.count, 1)
        }

        function test_swipe_dismisses_a_persistent_note() {
            Feedback.showUndoDeleteSnack(host, "تم حذف المحضر", () => undone++)
            tryVerify(() => host.noteItem.opacity === 1)
            const note = host.noteItem
            mouseDrag(note, 20, note.height / 2, note.width * 0.6, 0)
            tryCompare(host, "showing", false, 1000)
            compare(undone, 0)
            compare(hidden.signalArguments[hidden.count - 1][1], "swipe")
        }

        function test_other_outcomes_show_for_four_seconds() {
            Feedback.showNote(host, "تعذر فتح الملف")
            tryCompare(host, "currentText", "تعذر فتح الملف")
            wait(3000)
            verify(host.showing)
            tryCompare(host, "showing", false, 2500)
        }
    }
}
