import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Bervasto.Ui
import Bervasto.Navigation
import "EditorSupport.js" as Support

// An editor screen's frame around its fields: the busy state while the record loads, the load
// failure with a way back, the top bar with the save action (disabled while saving), the discard
// question before leaving with changes (also for the system's back and for closing the window),
// and the note after saving, shown on the page below once the editor has closed. A screen gives
// its `editor` (a record editor element), its two titles and its fields.
Rectangle {
    id: page
    // A page reads as its title.
    Accessible.role: Accessible.Pane
    Accessible.name: title

    // The record editor.
    property EditorState editor: null
    property string newTitle
    property string editTitle
    // Takes the keyboard focus as soon as a new record's form shows.
    property FilledTextField firstField: null
    default property alias fields: form.data
    property alias notes: noteHost
    // The page's title, as the navigator and its tests read it.
    readonly property string title: bar.title
    property alias appBar: bar
    property bool discardOpen: false
    // Set once the changes were dropped to close the window: the next close goes through.
    property bool _leaving: false
    readonly property bool ready: editor !== null && editor.loaded

    // Back: leaves at once without changes, else asks.
    function goBack() {
        if (!ready || !editor.dirty) {
            close()
            return
        }
        askDiscard(() => page.close())
    }

    function close() {
        Router.back("/")
    }

    // Asks the discard question once; `then` runs when the changes are dropped.
    function askDiscard(then) {
        if (discardOpen)
            return
        discardOpen = true
        discard.afterDiscard = then
        discard.open()
    }

    function _focusFirstField() {
        if (page.firstField && page.ready && page.editor.isNew && !page.editor.dirty && !page.firstField.activeFocus)
            page.firstField.forceInputFocus()
    }

    Shortcut {
        // The linter of Qt 6.4 does not find the enumeration of the StandardKey value type.
        sequences: [StandardKey.Back] // qmllint disable unqualified
        enabled: page.StackView.view === null || page.StackView.status === StackView.Active
        onActivated: page.goBack()
    }

    color: Theme.surface
    LayoutMirroring.enabled: true
    LayoutMirroring.childrenInherit: true

    Component.onCompleted: _focusFirstField()

    Connections {
        target: page.editor
        function onSaved(wasNew) {
            Haptics.saved()
            const host = Support.noteHostBelow(page.StackView.view, page.StackView.index)
            page.close()
            Feedback.showSavedSnack(host || noteHost, wasNew)
        }
        // A failed store leaves the form as it was, edits kept, for another try, and says so.
        function onSaveFailed() {
            Feedback.showNote(noteHost, Feedback.saveFailedText)
        }
        function onStateChanged() {
            page._focusFirstField()
        }
    }

    // Closing the window with changes asks the same question first.
    Connections {
        target: page.Window.window
        enabled: page.ready && page.editor.dirty && !page._leaving
            && (page.StackView.view === null || page.StackView.status === StackView.Active)
        function onClosing(close) {
            close.accepted = false
            const window = page.Window.window
            page.askDiscard(() => {
                page._leaving = true
                window.close()
            })
        }
    }

    BusyIndicator {
        anchors.centerIn: parent
        running: visible
        visible: page.editor !== null && !page.editor.loaded && page.editor.loadError.length === 0
    }

    ColumnLayout {
        anchors.centerIn: parent
        visible: page.editor !== null && !page.editor.loaded && page.editor.loadError.length > 0
        spacing: 12
        AppText {
            objectName: "loadError"
            Layout.topMargin: 64
            text: page.editor ? page.editor.loadError : ""
        }
        TextButton {
            text: "رجوع"
            onClicked: page.close()
        }
    }

    AppBar {
        id: bar
        objectName: "appBar"
        visible: page.ready
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        title: page.editor && !page.editor.isNew ? page.editTitle : page.newTitle
        showBack: true
        onBackClicked: page.goBack()

        IconButton {
            objectName: "saveButton"
            iconName: "check"
            toolTip: "حفظ"
            enabled: page.ready && !page.editor.saving
            onClicked: page.editor.save()
        }
    }

    Flickable {
        visible: page.ready
        anchors.top: bar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        contentHeight: form.implicitHeight + 32
        clip: true

        ColumnLayout {
            id: form
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.margins: 16
            spacing: 12
        }
    }

    DiscardDialog {
        id: discard
        property var afterDiscard: null
        onAccepted: {
            page.discardOpen = false
            const then = afterDiscard
            afterDiscard = null
            if (then)
                then()
        }
        onRejected: {
            page.discardOpen = false
            afterDiscard = null
        }
        onClosed: page.discardOpen = false
    }

    NoteHost {
        id: noteHost
        anchors.fill: parent
        z: 10
    }
}
