import QtQuick
import Bervasto.Ui

// The discard question of a sheet or dialog (`guarded`, a BottomSheet or an AppDialog) while it
// holds unsaved edits (its `holdsEdits`): asked when it would close by Escape, the back key, a
// click outside or a drag down (its `leaveAsked()`), and when its window closes. "تجاهل" closes
// it, and the window when that was what asked; "متابعة التعديل" keeps both as they were.
DiscardDialog {
    id: question

    property var guarded: null
    readonly property bool asking: _asking
    property bool _asking: false
    property bool _closeWindow: false
    // Set once the edits were dropped: the window's close then goes through.
    property bool _leaving: false
    readonly property var _window: guarded && guarded.parent ? guarded.parent.Window.window : null

    function ask(closeWindow) {
        if (_asking)
            return
        _asking = true
        _closeWindow = closeWindow
        open()
    }

    onAccepted: {
        _asking = false
        _leaving = true
        const window = _closeWindow ? _window : null
        guarded.close()
        if (window)
            window.close()
    }
    onRejected: _asking = false
    onClosed: _asking = false

    Connections {
        target: question.guarded
        function onLeaveAsked() { question.ask(false) }
        function onAboutToShow() { question._leaving = false }
    }

    Connections {
        target: question._window
        enabled: question.guarded !== null && question.guarded.opened && question.guarded.holdsEdits
            && !question._leaving
        function onClosing(close) {
            close.accepted = false
            question.ask(true)
        }
    }
}
