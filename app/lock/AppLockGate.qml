import QtQuick
import QtQuick.Templates as T
// Window as of 2.0 is the plain QQuickWindow, which the engine's view is too.
import QtQuick 2.0 as Q2
import Bervasto.Ui
import Bervasto.Lock

// The one lock cover of a window. Place it once anywhere in the root window: its cover goes on the
// window's root item above the overlay, so it hides every page, sheet, dialog and note, takes
// every pointer and key event while it is up, and never lets the focus stay beneath it. The pages
// stay mounted and keep their state under it.
Item {
    id: gate

    // The window the gate covers and watches (input, minimising).
    // Any QQuickWindow: an ApplicationWindow or the engine's view.
    property Q2.Window window: Window.window
    property alias pollInterval: model.pollInterval
    // While true the splash stays up even where nothing else would cover (the pages are not made yet).
    property bool holding: false
    // While true the splash covers the window whatever else would (the lock screen too), showing
    // the share done of the database file's one-time conversion: the pages have nothing to show
    // until it ends.
    property bool converting: false
    property real conversionDone: 0
    readonly property alias model: model
    readonly property bool covered: model.cover !== AppLockGateModel.NoCover || holding || converting
    readonly property alias coverItem: cover
    readonly property LockSplash splash: splashLoader.item as LockSplash
    readonly property LockScreen lockScreen: lockLoader.item as LockScreen

    // What had the focus last while nothing covered the window, given back when the cover goes.
    property Item _focusBefore: null
    // What the cover hid beneath it, shown again when it goes.
    property var _hidden: []
    readonly property Item _overlay: T.Overlay.overlay

    visible: false

    AppLockGateModel {
        id: model
        window: gate.window
        coverItem: cover
    }

    onCoveredChanged: {
        if (covered) {
            _conceal()
            _focusCover()
        } else {
            _reveal()
            if (_focusBefore && _focusBefore.visible)
                _focusBefore.forceActiveFocus()
        }
    }

    // While the cover is up, everything else in the window (the pages and the overlay with the
    // sheets, dialogs and menus) is hidden and disabled as well: assistive technology such as a
    // screen reader goes by visibility, not by what is drawn on top, and its press actions reach a
    // control whatever covers it; a disabled control takes none. Hidden, not removed: everything
    // keeps its state, and an open popup counts as opened again once it shows.
    function _conceal() {
        const root = cover.parent
        if (!covered || !root)
            return
        let hidden = _hidden
        for (let i = 0; i < root.children.length; ++i) {
            const item = root.children[i]
            if (item !== cover && (item.visible || item.enabled)) {
                item.visible = false
                item.enabled = false
                if (hidden.indexOf(item) < 0)
                    hidden = hidden.concat([item])
            }
        }
        _hidden = hidden
    }

    function _reveal() {
        for (const item of _hidden) {
            // The overlay shows only while it holds popups, as Qt keeps it.
            if (item) {
                item.enabled = true
                item.visible = item === _overlay ? item.children.length > 0 : true
            }
        }
        _hidden = []
    }

    // What appears beneath the cover while it is up (a popup opening shows the overlay again).
    Connections {
        target: cover.parent
        enabled: gate.covered
        function onChildrenChanged() { gate._conceal() }
    }
    Connections {
        target: gate.covered ? gate._overlay : null
        function onVisibleChanged() { gate._conceal() }
    }

    function _insideCover(item) {
        for (let i = item; i; i = i.parent) {
            if (i === cover)
                return true
        }
        return false
    }

    function _focusCover() {
        if (!covered)
            return
        if (gate.lockScreen)
            gate.lockScreen.focusPin()
        else
            cover.forceActiveFocus()
    }

    Connections {
        target: gate.window
        function onActiveFocusItemChanged() {
            const item = gate.window.activeFocusItem
            if (!gate.covered) {
                // The root item only holds the focus in passing (while the cover comes up).
                if (item && item !== cover.parent && item !== gate.window.contentItem && !gate._insideCover(item))
                    gate._focusBefore = item
            } else if (!item || !gate._insideCover(item)) {
                Qt.callLater(gate._focusCover)
            }
        }
    }

    FocusScope {
        id: cover

        parent: gate.window ? Rtl.rootItemOf(gate.window) : null
        // Above the overlay that holds the popups.
        z: 1e9
        anchors.fill: parent
        visible: gate.covered
        enabled: gate.covered

        // Nothing beneath the cover gets a key or a shortcut.
        Keys.onShortcutOverride: event => event.accepted = true
        Keys.onPressed: event => event.accepted = event.key !== Qt.Key_Tab && event.key !== Qt.Key_Backtab
        Keys.onReleased: event => event.accepted = true

        MouseArea {
            anchors.fill: parent
            acceptedButtons: Qt.AllButtons
            hoverEnabled: true
            preventStealing: true
            cursorShape: Qt.ArrowCursor
            onWheel: wheel => wheel.accepted = true
        }

        Loader {
            id: splashLoader
            anchors.fill: parent
            active: model.cover === AppLockGateModel.SplashCover || gate.converting
                || (gate.holding && model.cover === AppLockGateModel.NoCover)
            sourceComponent: LockSplash {}
        }
        Binding {
            target: gate.splash
            when: gate.splash !== null
            property: "progress"
            value: gate.converting ? gate.conversionDone : -1
        }

        Loader {
            id: lockLoader
            anchors.fill: parent
            active: model.cover === AppLockGateModel.LockCover && !gate.converting
            sourceComponent: LockScreen {}
            onLoaded: gate._focusCover()
        }
    }
}
