import QtQuick
import Bervasto.Ui
import QtQuick.Templates as T

// A draggable modal bottom sheet. It opens at `initialFraction` of the window's height, can be
// dragged by its handle between `minFraction` and `maxFraction`, and closes when let go below
// `minFraction` (or on Escape, or a tap on the scrim). Ctrl+S presses its save button (the one
// named "حفظ", unless `saveAction` names another). While it `holdsEdits`, those ways do not close
// it: they emit `leaveAsked()`, and its owner asks before it calls close().
T.Popup {
    id: sheet

    property real initialFraction: 0.5
    property real minFraction: 0.25
    property real maxFraction: 1.0
    property real fraction: initialFraction
    property bool showDragHandle: true
    property real maxSheetWidth: 640
    default property alias contentData: body.data
    property alias dragHandle: handleArea
    property var saveAction: null
    readonly property real hostHeight: parent ? parent.height : 0
    readonly property bool dragging: handleArea.pressed
    property bool holdsEdits: false

    // Escape, the back key, a click outside or a drag below `minFraction` while it holds edits.
    signal leaveAsked()

    // Offset of the sheet below its resting place, animated on entry and exit.
    property real slide: 0
    // With `liftForKeyboard` the sheet rests above an on-screen keyboard while one is shown.
    property bool liftForKeyboard: false
    // Qt.inputMethod is declared as a plain QObject; it is the QInputMethod.
    property real keyboardInset: liftForKeyboard && Qt.inputMethod.visible // qmllint disable type
                                 ? Qt.inputMethod.keyboardRectangle.height : 0

    parent: T.Overlay.overlay
    modal: true
    dim: true
    focus: true
    closePolicy: holdsEdits ? T.Popup.NoAutoClose : T.Popup.CloseOnEscape | T.Popup.CloseOnPressOutside
    padding: 0
    width: parent ? Math.min(parent.width, maxSheetWidth) : 0
    height: Math.max(0, hostHeight * fraction)
    x: parent ? (parent.width - width) / 2 : 0
    y: Math.max(0, hostHeight - height - keyboardInset) + slide

    onAboutToShow: fraction = Math.max(0, Math.min(maxFraction, initialFraction))

    LeaveRequests {
        item: sheet.contentItem ? sheet.contentItem.parent : null
        active: sheet.opened && sheet.holdsEdits
        onRequested: sheet.leaveAsked()
    }

    Shortcut {
        // The linter of Qt 6.4 does not find the enumeration of the StandardKey value type.
        sequences: [StandardKey.Save] // qmllint disable unqualified
        enabled: sheet.opened
        onActivated: {
            const action = sheet.saveAction || KeyNav.findButton(body, "حفظ")
            if (action && action.visible && action.enabled)
                action.clicked()
        }
    }

    enter: Transition {
        NumberAnimation {
            property: "slide"
            from: sheet.height
            to: 0
            duration: Theme.durationMedium
            easing.type: Easing.BezierSpline
            easing.bezierCurve: Theme.easingEmphasizedDecelerate
        }
    }
    exit: Transition {
        NumberAnimation {
            property: "slide"
            to: sheet.height
            duration: 200
            easing.type: Easing.BezierSpline
            easing.bezierCurve: Theme.easingEmphasizedAccelerate
        }
    }

    T.Overlay.modal: Rectangle {
        color: Theme.withAlpha(Theme.scrim, 0.32)
        Behavior on opacity { NumberAnimation { duration: Theme.durationMedium } }
    }

    background: Item {
        Rectangle {
            anchors.fill: parent
            radius: Theme.shapeExtraLarge
            color: Theme.surfaceContainerLow
        }
        Rectangle {
            // squares the bottom corners
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: Math.min(parent.height, Theme.shapeExtraLarge)
            color: Theme.surfaceContainerLow
        }
    }

    // Made at once: the content and the handle are reached through aliases.
    contentItem: Item { // qmllint disable deferred-property-id
        MouseArea {
            id: handleArea
            property real pressY: 0
            property real pressHeight: 0
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            height: sheet.showDragHandle ? 36 : 24
            cursorShape: Qt.SizeVerCursor
            preventStealing: true
            onPressed: mouse => {
                pressY = mapToItem(null, mouse.x, mouse.y).y
                pressHeight = sheet.height
            }
            onPositionChanged: mouse => {
                if (!pressed || sheet.hostHeight <= 0)
                    return
                const dy = mapToItem(null, mouse.x, mouse.y).y - pressY
                const wanted = (pressHeight - dy) / sheet.hostHeight
                sheet.fraction = Math.max(0, Math.min(sheet.maxFraction, wanted))
            }
            onReleased: {
                if (sheet.fraction >= sheet.minFraction)
                    return
                if (sheet.holdsEdits) {
                    sheet.fraction = Math.max(sheet.minFraction, Math.min(sheet.maxFraction, sheet.initialFraction))
                    sheet.leaveAsked()
                } else {
                    sheet.close()
                }
            }

            Rectangle {
                visible: sheet.showDragHandle
                anchors.horizontalCenter: parent.horizontalCenter
                y: 16
                width: 32
                height: 4
                radius: 2
                color: Theme.onSurfaceVariant
                opacity: 0.4
            }
        }

        Item {
            id: body
            anchors.top: handleArea.bottom
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            clip: true
        }
    }
}
