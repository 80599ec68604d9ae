import QtQuick
import Bervasto.Ui
import QtQuick.Layouts

// A small top app bar: an optional back button, the title (at the start, or centred, as the theme
// says), actions at the end. When content scrolls under it, it takes the theme's scrolled-under
// elevation (none: it keeps its colour). The page's save action (the action named "حفظ") also
// runs on Ctrl+S while the bar shows.
Rectangle {
    id: bar

    property string title
    property bool showBack: false
    // Back points right in a right-to-left layout.
    property string backIconName: "arrow_forward"
    property string backToolTip: "رجوع"
    default property alias actions: actionRow.data
    property alias leading: leadingSlot.data
    // In place of the title (a search field), when set.
    property alias titleContent: titleSlot.data
    // The content that scrolls under the bar; by default the first Flickable of the page.
    property Flickable scrollTarget: null
    readonly property bool scrolledUnder: scrollTarget !== null && scrollTarget.visible && !scrollTarget.atYBeginning
    readonly property real elevation: scrolledUnder ? Theme.appBarScrolledUnderElevation : 0
    // The action Ctrl+S presses: the one named "حفظ", unless the page names another.
    property var saveAction: _namedAction("حفظ")

    signal backClicked()

    // What the back button does, for a key that means back; false when the bar has none.
    function goBack() {
        if (!visible || !showBack)
            return false
        backClicked()
        return true
    }

    function _namedAction(name) {
        const actions = actionRow.children
        for (let i = 0; i < actions.length; ++i) {
            if (actions[i].toolTip === name)
                return actions[i]
        }
        return null
    }

    function _firstFlickable(item) {
        for (let i = 0; i < item.children.length; ++i) {
            const child = item.children[i]
            if (child === bar)
                continue
            if (child.contentY !== undefined && child.flick !== undefined)
                return child
            const inner = _firstFlickable(child)
            if (inner)
                return inner
        }
        return null
    }

    Component.onCompleted: {
        if (!scrollTarget && parent)
            scrollTarget = _firstFlickable(parent)
    }

    implicitHeight: 64
    implicitWidth: 360
    // Elevation in Material 3 is a tone, not a shadow: the container colour when raised.
    color: elevation > 0 ? Theme.surfaceContainer : Theme.surface

    Shortcut {
        // The linter of Qt 6.4 does not find the enumeration of the StandardKey value type.
        sequences: [StandardKey.Save] // qmllint disable unqualified
        enabled: bar.visible && bar.saveAction !== null && bar.saveAction.visible && bar.saveAction.enabled
        onActivated: bar.saveAction.clicked()
    }

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: bar.showBack || leadingSlot.children.length > 0 ? 4 : 16
        anchors.rightMargin: 4
        spacing: 4

        IconButton {
            visible: bar.showBack
            iconName: bar.backIconName
            iconColor: Theme.onSurface
            toolTip: bar.backToolTip
            onClicked: bar.backClicked()
        }
        Item {
            id: leadingSlot
            visible: children.length > 0
            implicitWidth: childrenRect.width
            implicitHeight: childrenRect.height
        }
        Item {
            id: titleSlot
            visible: children.length > 0
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.leftMargin: bar.showBack || leadingSlot.visible ? 4 : 0
        }
        Text {
            id: titleText
            objectName: "appBarTitle"
            visible: !titleSlot.visible
            Layout.fillWidth: true
            Layout.leftMargin: bar.showBack || leadingSlot.visible ? 4 : 0
            text: bar.title
            // The screen's title: a reader's heading keys land on it first.
            Accessible.role: Accessible.Heading
            Accessible.name: text
            textFormat: Text.PlainText
            horizontalAlignment: Theme.appBarCenterTitle ? Text.AlignHCenter : Text.AlignLeft
            elide: Text.ElideRight
            font: Theme.titleLarge
            color: Theme.onSurface
        }
        Row {
            id: actionRow
            spacing: 0
        }
    }
}
