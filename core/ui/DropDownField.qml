import QtQuick
import Bervasto.Ui
import QtQuick.Templates as T

// A filled drop-down field: shows the chosen option and opens a menu of the options below it.
// `model` is an array of texts, or of objects whose `textRole` property is the text.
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
        currentIndex = i
        menu.close()
        activated(i)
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
        // Below the whole field, not inside its text area.
        parent: field
        x: 0
        y: field.height - (field.supportingText.length > 0 || field.hasError ? 20 : 0) + 2
        width: field.width
        implicitHeight: Math.min(list.contentHeight + topPadding + bottomPadding, 320)
        topPadding: 8
        bottomPadding: 8
        padding: 0
        modal: false
        focus: true
        closePolicy: T.Popup.CloseOnEscape | T.Popup.CloseOnPressOutside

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

        contentItem: ListView {
            id: list
            clip: true
            model: field.model
            currentIndex: field.currentIndex
            boundsBehavior: Flickable.StopAtBounds
            delegate: T.ItemDelegate {
                id: option
                required property int index
                width: ListView.view.width
                implicitHeight: 48 + Theme.densityOffset
                leftPadding: 12
                rightPadding: 12
                highlighted: index === field.currentIndex
                Accessible.name: field.textAt(index)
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
                    color: option.highlighted ? Theme.withAlpha(Theme.onSurface, 0.10) : "transparent"
                    StateLayer { hovered: option.hovered; pressed: option.pressed }
                }
            }
        }
    }
}
