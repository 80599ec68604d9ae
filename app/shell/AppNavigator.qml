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

    focus: true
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
