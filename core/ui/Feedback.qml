pragma Singleton
import QtQuick

// The notes after a save and after a deletion, and the plain notes of other outcomes. Each first
// clears whatever note the page shows.
QtObject {
    readonly property int savedDuration: 2000
    readonly property int undoDuration: 5000
    readonly property int noteDuration: 4000
    readonly property string addedText: "تمت الإضافة"
    readonly property string savedText: "تم الحفظ"
    readonly property string undoText: "تراجع"
    // A store or a deletion that failed; the form stays as it was for another try.
    readonly property string saveFailedText: "تعذّر الحفظ"
    readonly property string removeFailedText: "تعذّر الحذف"

    function showSavedSnack(messenger, isNew) {
        messenger.clearNotes()
        messenger.show({ text: isNew ? addedText : savedText, duration: savedDuration, persist: false })
    }

    function showUndoDeleteSnack(messenger, message, undo) {
        messenger.clearNotes()
        messenger.show({ text: message, actionText: undoText, action: undo, duration: undoDuration, persist: true })
    }

    function showNote(messenger, message) {
        messenger.clearNotes()
        messenger.show({ text: message, duration: noteDuration, persist: false })
    }
}
