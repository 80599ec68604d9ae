pragma ComponentBehavior: Bound
import QtQuick
import Bervasto.Ui
import QtQuick.Templates as T

// A filled drop-down field: shows the chosen option and opens a menu of the options below it, or
// above it when the window has more room there; the menu always stays inside the window.
// `model` is an array of texts, or of objects whose `textRole` property is the text.
// The field never sets `currentIndex` itself: a pick announces `activated(index)`, the owner
// stores the choice and its binding of `currentIndex` shows it. Setting it here would break that
// binding, and a later change of the stored value (a new record) would no longer show.
FieldFrame {
    id: field

    property var model: []
    property string textRole: ""
    property int currentIndex: -1
    readonly property string currentText: textAt(currentIndex)
    readonly property bool menuOpen: menu.opened
    readonly property int count: model ? model.length : 0
    property alias menu: menu

    signal activated(int index)

    function textAt(i) {
        if (!model || i < 0 || i >= model.length)
            return ""
        const option = model[i]
        return textRole.length > 0 ? String(option[textRole]) : String(option)
    }
    function openMenu() {
        if (enabled)
            menu.open()
    }
    function choose(i) {
        if (i < 0 || i >= count)
            return
        closeMenu()
        activated(i)
    }
    // Closes the list and gives the focus back to the field, for the keyboard's next step.
    function closeMenu() {
        if (menu.activeFocus)
            field.forceActiveFocus()
        menu.close()
    }

    populated: currentIndex >= 0
    focused: menu.opened || activeFocus
    trailingIconName: menu.opened ? "arrow_drop_up" : "arrow_drop_down"
    activeFocusOnTab: true
    Accessible.role: Accessible.ComboBox
    Accessible.name: label
    Accessible.description: currentText
    Accessible.onPressAction: if (enabled) openMenu()
    onClicked: openMenu()
    onTrailingIconClicked: openMenu()
    Keys.onSpacePressed: openMenu()
    Keys.onReturnPressed: openMenu()
    Keys.onEnterPressed: openMenu()

    Text {
        width: parent.width
        text: field.currentText
        textFormat: Text.PlainText
        horizontalAlignment: Text.AlignLeft
        elide: Text.ElideRight
        font: Theme.bodyLarge
        color: field.enabled ? Theme.onSurface : Theme.withAlpha(Theme.onSurface, Theme.disabledContentOpacity)
    }

    T.Popup {
        id: menu
        objectName: "dropDownMenu"

        readonly property real gap: 2
        readonly property real windowMargin: 8
        readonly property real optionHeight: 48 + Theme.densityOffset
        readonly property real wantedHeight: Math.min(field.count * optionHeight + topPadding + bottomPadding, 320)
        // Above the field when the window has no room for the list below it and more room above.
        property bool above: false
        property real room: wantedHeight

        // Where the list goes, from the field's place in the window when it opens.
        function place() {
            const overlay = T.Overlay.overlay
            if (!overlay)
                return
            const top = field.mapToItem(overlay, 0, 0).y
            const below = overlay.height - (top + field.container.height) - gap - windowMargin
            const upper = top - gap - windowMargin
            above = wantedHeight > below && upper > below
            room = Math.max(optionHeight, above ? upper : below)
        }

        parent: field
        x: 0
        y: above ? -height - gap : field.container.height + gap
        width: field.width
        height: Math.min(wantedHeight, room)
        // What the placement cannot help (a window lower than one option) Qt keeps inside.
        margins: windowMargin
        topPadding: 8
        bottomPadding: 8
        padding: 0
        modal: false
        focus: true
        closePolicy: T.Popup.CloseOnEscape | T.Popup.CloseOnPressOutside
        transformOrigin: above ? T.Popup.Bottom : T.Popup.Top

        onAboutToShow: {
            place()
            list.currentIndex = Math.max(0, field.currentIndex)
            list.positionViewAtIndex(list.currentIndex, ListView.Contain)
        }
        onOpened: list.forceActiveFocus()

        Connections {
            target: menu.opened ? T.Overlay.overlay : null
            function onHeightChanged() { menu.place() }
        }

        enter: Transition {
            NumberAnimation { property: "opacity"; from: 0; to: 1; duration: Theme.durationShort }
            NumberAnimation { property: "scale"; from: 0.96; to: 1; duration: Theme.durationShort; easing.type: Easing.OutCubic }
        }
        exit: Transition {
            NumberAnimation { property: "opacity"; to: 0; duration: 100 }
        }

        background: Item {
            Rectangle {
                anchors.fill: parent
                anchors.topMargin: 2
                anchors.bottomMargin: -2
                radius: Theme.shapeExtraSmall
                color: Theme.withAlpha(Theme.shadow, 0.16)
            }
            Rectangle {
                anchors.fill: parent
                radius: Theme.shapeExtraSmall
                color: Theme.surfaceContainer
            }
        }

        // The arrow keys move through the options, Enter or Space chooses, Escape closes; the
        // field keeps the focus afterwards.
        // Made at once: the menu moves the list's current option as it opens.
        contentItem: ListView { // qmllint disable deferred-property-id
            id: list
            objectName: "dropDownList"
            clip: true
            focus: true
            model: field.model
            keyNavigationEnabled: true
            keyNavigationWraps: false
            highlightMoveDuration: 0
            boundsBehavior: Flickable.StopAtBounds
            onCurrentIndexChanged: {
                if (menu.opened)
                    positionViewAtIndex(currentIndex, ListView.Contain)
            }
            Keys.onReturnPressed: field.choose(currentIndex)
            Keys.onEnterPressed: field.choose(currentIndex)
            Keys.onSpacePressed: field.choose(currentIndex)
            Keys.onEscapePressed: field.closeMenu()
            Keys.onTabPressed: event => { field.closeMenu(); event.accepted = false }
            Keys.onBacktabPressed: event => { field.closeMenu(); event.accepted = false }
            delegate: T.ItemDelegate {
                id: option
                required property int index
                width: ListView.view.width
                implicitHeight: menu.optionHeight
                leftPadding: 12
                rightPadding: 12
                hoverEnabled: true
                focusPolicy: Qt.NoFocus
                highlighted: ListView.isCurrentItem
                readonly property bool chosen: index === field.currentIndex
                Accessible.name: field.textAt(index)
                Accessible.role: Accessible.ListItem
                Accessible.selected: chosen
                onClicked: field.choose(index)
                contentItem: Text {
                    text: field.textAt(option.index)
                    textFormat: Text.PlainText
                    horizontalAlignment: Text.AlignLeft
                    verticalAlignment: Text.AlignVCenter
                    elide: Text.ElideRight
                    font: Theme.bodyLarge
                    color: Theme.onSurface
                }
                background: Rectangle {
                    color: option.chosen ? Theme.withAlpha(Theme.onSurface, 0.10) : "transparent"
                    StateLayer { hovered: option.hovered; pressed: option.pressed; focused: option.highlighted }
                    // The option the arrow keys are on.
                    Rectangle {
                        objectName: "keyboardMark"
                        anchors.fill: parent
                        anchors.margins: 2
                        visible: option.highlighted && list.activeFocus
                        color: "transparent"
                        border.width: 2
                        border.color: Theme.secondary
                        radius: Theme.shapeExtraSmall
                    }
                }
            }
        }
    }
}
