import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Bervasto.Ui
import Bervasto.Navigation

// A record editor as a bottom sheet: the heading with room for its own buttons, the fields (they
// scroll when taller than the window allows), and the action line with "حذف" for a stored record
// and "حفظ". After a save: the light haptic, the sheet closes and the saved note shows on
// `noteHost` (the page beneath). After a deletion: the medium haptic, the sheet closes and the
// undo note (`deletedText`, "تراجع") shows there. A `quiet` sheet only closes. A failed store or
// deletion leaves the sheet open with what was typed, with a note that it failed. With edits,
// Escape, a click outside, the back key, a drag down and closing the window ask the discard
// question first. Sheets.open() shows one.
BottomSheet {
    id: sheet

    // The record editor: loaded, isNew, dirty, saving, removing, loadError, save(), remove(),
    // saved, removed. Its type lives in the features, below which this frame stands.
    property var editor: null
    // The heading: `newTitle` for a new record, `editTitle` for a stored one, unless set.
    property string newTitle
    property string editTitle
    property string heading: editor && !editor.isNew ? editTitle : newTitle
    property string deletedText
    // Saves and deletes without the haptics and the notes.
    property bool quiet: false
    // Shown only once its record has loaded: a record that cannot be read, or no longer exists,
    // shows no sheet.
    property bool opensLoaded: false
    // The note host of the page beneath; no note without one.
    property Item noteHost: null
    // Takes the keyboard focus as soon as a new record's form shows (a stored one's too with
    // `focusFirstFieldAlways`).
    property FilledTextField firstField: null
    property bool focusFirstFieldAlways: false
    default property alias fields: form.data
    property alias headingActions: headingSlot.data
    property alias saveButton: saveButton
    property alias deleteButton: deleteButton
    // The sheet's own notes: a failed store or deletion says so over the sheet.
    property alias messenger: sheetNotes
    readonly property bool ready: editor !== null && editor.loaded
    readonly property real wantedFraction: hostHeight > 0
        ? Math.min(maxFraction, (content.implicitHeight + dragHandle.height + 8) / hostHeight) : 0.5
    readonly property bool discardOpen: discard.asking

    minFraction: Math.min(0.25, wantedFraction)
    initialFraction: wantedFraction
    liftForKeyboard: true
    saveAction: saveButton
    holdsEdits: ready && editor.dirty

    onWantedFractionChanged: if (visible && !dragging) fraction = wantedFraction
    onOpened: _focusFirstField()

    function _focusFirstField() {
        if (firstField && ready && (focusFirstFieldAlways || editor.isNew) && !editor.dirty
                && !firstField.activeFocus)
            firstField.forceInputFocus()
    }

    Connections {
        target: sheet.editor
        function onSaved(wasNew) {
            const host = sheet.quiet ? null : sheet.noteHost
            if (!sheet.quiet)
                Haptics.saved()
            sheet.close()
            if (host)
                Feedback.showSavedSnack(host, wasNew)
        }
        // `undo` is null for a deletion without one.
        function onRemoved(undo) {
            const host = sheet.quiet ? null : sheet.noteHost
            const text = sheet.deletedText
            if (!sheet.quiet)
                Haptics.removed()
            sheet.close()
            if (host && undo)
                Feedback.showUndoDeleteSnack(host, text, () => undo.run())
        }
        // The sheet stays as it was, edits kept, for another try.
        function onSaveFailed() {
            Feedback.showNote(sheetNotes, Feedback.saveFailedText)
        }
        function onRemoveFailed() {
            Feedback.showNote(sheetNotes, Feedback.removeFailedText)
        }
        function onStateChanged() {
            if (sheet.opened)
                sheet._focusFirstField()
        }
    }

    // Escape, a click outside, the back key, a drag down or closing the window with edits asks the
    // discard question first.
    SheetDiscard {
        id: discard
        guarded: sheet
    }

    Flickable {
        id: scroller
        anchors.fill: parent
        contentWidth: width
        contentHeight: content.implicitHeight
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollIndicator.vertical: ScrollIndicator {}

        ColumnLayout {
            id: content
            width: scroller.width
            LayoutMirroring.enabled: true
            LayoutMirroring.childrenInherit: true
            spacing: 0

            BusyIndicator {
                Layout.alignment: Qt.AlignHCenter
                Layout.margins: 24
                running: visible
                visible: sheet.editor !== null && !sheet.editor.loaded && sheet.editor.loadError.length === 0
            }
            AppText {
                objectName: "sheetLoadError"
                Layout.fillWidth: true
                Layout.margins: 24
                visible: sheet.editor !== null && sheet.editor.loadError.length > 0
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: sheet.editor ? sheet.editor.loadError : ""
            }

            ColumnLayout {
                Layout.fillWidth: true
                Layout.leftMargin: 24
                Layout.rightMargin: 24
                Layout.bottomMargin: 16
                visible: sheet.ready
                spacing: 12

                RowLayout {
                    Layout.fillWidth: true
                    spacing: 8
                    AppText {
                        objectName: "sheetHeading"
                        Layout.fillWidth: true
                        Accessible.role: Accessible.StaticText
                        Accessible.name: text
                        text: sheet.heading
                        font: Theme.titleLarge
                    }
                    Row {
                        id: headingSlot
                        spacing: 4
                    }
                }

                ColumnLayout {
                    id: form
                    Layout.fillWidth: true
                    spacing: 12
                }

                RowLayout {
                    Layout.fillWidth: true
                    Layout.topMargin: 4
                    spacing: 8
                    TextButton {
                        id: deleteButton
                        objectName: "deleteButton"
                        visible: sheet.ready && !sheet.editor.isNew
                        enabled: !sheet.editor.saving && !sheet.editor.removing
                        iconName: "delete"
                        text: "حذف"
                        onClicked: sheet.editor.remove()
                    }
                    Item {
                        Layout.fillWidth: true
                    }
                    FilledButton {
                        id: saveButton
                        objectName: "saveButton"
                        // Disabled while a save runs, so one press stores one record.
                        enabled: sheet.ready && !sheet.editor.saving && !sheet.editor.removing
                        text: "حفظ"
                        onClicked: sheet.editor.save()
                    }
                }
            }
        }
    }

    NoteHost {
        id: sheetNotes
        anchors.fill: parent
        z: 10
    }
}
