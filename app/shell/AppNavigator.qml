import QtQuick
import QtQuick.Controls
import Bervasto.Ui
import Bervasto.Navigation
import Bervasto.Shell

// The page stack on screen. It follows Router: one page per router entry, each made by the screen
// registry from the entry's screen type and arguments. Pages below the top stay alive (the main
// shell keeps its tab under a pushed screen). The root window places one, filling it.
StackView {
    id: navigator

    // The router keys of the pages, bottom first, one per page of the stack.
    property var keys: []
    readonly property int pageCount: keys.length

    function _push(key, screenType, args, operation) {
        const spec = Screens.page(screenType, args)
        if (!spec)
            return
        const item = navigator.push(spec.component, spec.properties, operation)
        if (item)
            keys = keys.concat([key])
    }

    function _rebuild(pages) {
        clear(StackView.Immediate)
        keys = []
        for (const page of pages)
            _push(page.key, page.screenType, page.arguments, StackView.Immediate)
    }

    // The theme's page transition: fade-through, the page leaving fades out over the first 30 %
    // of the time, then the page arriving fades in while it grows from 92 % to its size. Nothing
    // slides, in either direction.
    readonly property bool fadeThrough: Theme.pageTransition === "fadeThrough"
    readonly property int _outDuration: Math.round(Theme.pageTransitionDuration * 0.3)
    readonly property int _inDuration: Theme.pageTransitionDuration - _outDuration

    readonly property Transition _fadeIn: Transition {
        SequentialAnimation {
            PropertyAction { property: "opacity"; value: 0 }
            PropertyAction { property: "scale"; value: 0.92 }
            PauseAnimation { duration: navigator._outDuration }
            ParallelAnimation {
                NumberAnimation {
                    property: "opacity"; to: 1; duration: navigator._inDuration
                    easing.type: Easing.BezierSpline; easing.bezierCurve: [0.0, 0.0, 0.2, 1.0, 1.0, 1.0]
                }
                NumberAnimation {
                    property: "scale"; to: 1; duration: navigator._inDuration
                    easing.type: Easing.BezierSpline; easing.bezierCurve: [0.0, 0.0, 0.2, 1.0, 1.0, 1.0]
                }
            }
        }
    }
    readonly property Transition _fadeOut: Transition {
        SequentialAnimation {
            PropertyAction { property: "scale"; value: 1 }
            NumberAnimation {
                property: "opacity"; to: 0; duration: navigator._outDuration
                easing.type: Easing.BezierSpline; easing.bezierCurve: [0.4, 0.0, 1.0, 1.0, 1.0, 1.0]
            }
            // Held out of sight until the arriving page is in place.
            PauseAnimation { duration: navigator._inDuration }
        }
    }
    readonly property Transition _in: fadeThrough ? _fadeIn : null
    readonly property Transition _out: fadeThrough ? _fadeOut : null
    pushEnter: _in
    pushExit: _out
    popEnter: _in
    popExit: _out
    replaceEnter: _in
    replaceExit: _out

    // Escape goes back where the page's back button would (through its question, if it asks
    // one); an open sheet, dialog or menu has the focus and closes on its own Escape first.
    function goBackByKey() {
        const page = currentItem
        if (!page || busy)
            return false
        const bar = page.appBar || (page.currentTab ? page.currentTab.appBar : null)
        return bar ? bar.goBack() : false
    }
    Keys.onEscapePressed: event => event.accepted = goBackByKey()

    focus: true
    // The focus rests here when a page changes (the control that was pressed has gone with its
    // page): named by the page's title, it is what a screen reader reads on each change.
    Accessible.role: Accessible.Pane
    Accessible.name: {
        const page = currentItem
        if (!page)
            return ""
        const tab = page.currentTab
        return String((tab && tab.title) || page.title || "")
    }
    Component.onCompleted: _rebuild(Router.stack())

    Connections {
        target: Router
        function onPushed(key, screenType, args) {
            navigator._push(key, screenType, args, StackView.PushTransition)
        }
        function onReplaced(pages) {
            navigator._rebuild(pages)
        }
        function onPopped(key, result) {
            const keys = navigator.keys
            if (keys.length > 1 && keys[keys.length - 1] === key) {
                navigator.keys = keys.slice(0, keys.length - 1)
                navigator.pop()
            }
        }
    }
}
