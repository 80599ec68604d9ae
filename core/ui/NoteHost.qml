import QtQuick
import Bervasto.Ui
import QtQuick.Layouts

// The floating notes of a page (its "messenger"): one note at a time, the others queued. A note is
// { text, actionText, action, duration (ms), persist, floating }. A persistent note has no
// time-out: it stays until its action is tapped, it is swiped away or a later note clears it.
// `floating: false` gives the standard note: full width on the bottom edge, square corners.
Item {
    id: host

    property real bottomInset: 0
    readonly property bool showing: _current !== null
    readonly property string currentText: _current ? _current.text : ""
    readonly property string currentActionText: _current ? _current.actionText : ""
    readonly property bool currentFloating: _current ? _current.floating : true
    readonly property int queued: _queue.length
    readonly property bool leaving: note.leaving
    property alias noteItem: note
    property alias actionButton: actionButton

    property var _current: null
    property var _queue: []
    // What a screen reader hears: set before the note shows (emptied first, so the same text twice
    // is two changes) and kept after it goes, for a reader that asks only once the note has left.
    property string _spokenText: ""

    signal noteShown(string text)
    signal noteHidden(string text, string reason)

    // Queues a note; it shows once the notes before it have gone.
    function show(spec) {
        const n = {
            text: String(spec.text || ""),
            actionText: String(spec.actionText || ""),
            action: spec.action || null,
            duration: spec.duration === undefined ? 4000 : spec.duration,
            persist: !!spec.persist,
            floating: spec.floating === undefined ? true : !!spec.floating
        }
        _queue = _queue.concat([n])
        _showNext()
    }

    // Drops the queued notes; the note on screen leaves with its exit animation.
    function clearNotes() {
        _queue = []
        hideCurrent("cleared")
    }

    function hideCurrent(reason) {
        if (_current === null || note.leaving)
            return
        timer.stop()
        note.leaving = true
        note.hideReason = reason || "hidden"
        enterAnimation.stop()
        exitAnimation.start()
    }

    function runAction() {
        if (_current === null || note.leaving)
            return
        const action = _current.action
        hideCurrent("action")
        if (action)
            action()
    }

    function _showNext() {
        if (_current !== null || _queue.length === 0)
            return
        const next = _queue[0]
        _queue = _queue.slice(1)
        _spokenText = ""
        _spokenText = next.text
        _current = next
        note.leaving = false
        note.x = note.restX
        note.opacity = 0
        note.scale = next.floating ? 0.9 : 1
        enterAnimation.start()
        noteShown(next.text)
    }

    function _finishExit() {
        const text = currentText
        const reason = note.hideReason
        _current = null
        note.x = note.restX
        noteHidden(text, reason)
        _showNext()
    }

    Timer {
        id: timer
        interval: host._current ? host._current.duration : 4000
        onTriggered: host.hideCurrent("timeout")
    }

    ParallelAnimation {
        id: enterAnimation
        NumberAnimation { target: note; property: "opacity"; to: 1; duration: Theme.durationMedium }
        NumberAnimation { target: note; property: "scale"; to: 1; duration: Theme.durationMedium; easing.type: Easing.OutCubic }
        onFinished: {
            if (host._current && !host._current.persist && !note.leaving)
                timer.restart()
        }
    }

    NumberAnimation {
        id: exitAnimation
        target: note
        property: "opacity"
        to: 0
        duration: 200
        onFinished: host._finishExit()
    }

    Rectangle {
        id: note
        property bool leaving: false
        property string hideReason: ""
        readonly property real restX: (host.width - width) / 2

        visible: host._current !== null
        // A notification: screen readers speak it as it shows, without taking the focus.
        Accessible.role: Accessible.Notification
        Accessible.name: host._spokenText
        opacity: 0
        width: host.currentFloating ? Math.min(host.width - 32, 560) : host.width
        height: Math.max(48, row.implicitHeight + 8)
        x: restX
        y: host.height - height - (host.currentFloating ? 16 : 0) - host.bottomInset
        radius: host.currentFloating ? Theme.shapeExtraSmall : 0
        color: Theme.inverseSurface

        Rectangle {
            visible: host.currentFloating
            z: -1
            anchors.fill: parent
            anchors.topMargin: 2
            anchors.bottomMargin: -2
            radius: parent.radius
            color: Theme.withAlpha(Theme.shadow, 0.2)
        }

        DragHandler {
            id: swipe
            target: note
            yAxis.enabled: false
            enabled: !note.leaving
            onActiveChanged: {
                if (active)
                    return
                if (Math.abs(note.x - note.restX) > note.width * 0.3)
                    host.hideCurrent("swipe")
                else
                    note.x = note.restX
            }
        }

        RowLayout {
            id: row
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            anchors.leftMargin: 16
            anchors.rightMargin: actionButton.visible ? 8 : 16
            spacing: 8

            Text {
                Layout.fillWidth: true
                Layout.topMargin: 6
                Layout.bottomMargin: 6
                text: host.currentText
                textFormat: Text.PlainText
                horizontalAlignment: Text.AlignLeft
                wrapMode: Text.Wrap
                font: Theme.bodyMedium
                color: Theme.onInverseSurface
            }

            AppButton {
                id: actionButton
                variant: "text"
                visible: host.currentActionText.length > 0
                text: host.currentActionText
                contentColor: Theme.inversePrimary
                onClicked: host.runAction()
            }
        }
    }
}
