import QtQuick
import Bervasto.Ui
import QtQuick.Templates as T

// A card: the theme's tinted card colour, its elevation and corners. `clickable` adds the state
// layer and the clicked signal, and makes the card a Tab stop that Enter or Space opens.
T.Pane {
    id: card

    property bool clickable: false
    property color color: Theme.cardColor
    signal clicked()

    padding: 16
    implicitWidth: Math.max(implicitBackgroundWidth, contentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight, contentHeight + topPadding + bottomPadding)
    hoverEnabled: clickable
    // A card that opens its record reads as an item of its list; a screen sets another role where
    // the card is something else (a button).
    property int accessibleRole: clickable ? Accessible.ListItem : Accessible.Pane
    // Set again once made and when accessibility starts: a control then gives itself its own role.
    Accessible.role: accessibleRole
    Component.onCompleted: Accessible.role = accessibleRole
    onAccessibleRoleChanged: Accessible.role = accessibleRole
    readonly property bool _readerActive: AccessibilityState.active
    on_ReaderActiveChanged: Accessible.role = accessibleRole
    focusPolicy: clickable ? Qt.StrongFocus : Qt.NoFocus
    Keys.onReturnPressed: event => { event.accepted = clickable; if (clickable) clicked() }
    Keys.onEnterPressed: event => { event.accepted = clickable; if (clickable) clicked() }
    Keys.onSpacePressed: event => { event.accepted = clickable; if (clickable) clicked() }
    // In a list, Tab goes from card to card in the list's order.
    Keys.onTabPressed: event => event.accepted = KeyNav.tabInList(card, true)
    Keys.onBacktabPressed: event => event.accepted = KeyNav.tabInList(card, false)

    background: Rectangle {
        radius: Theme.cardRadius
        color: card.color
        // The theme's elevation as a soft shadow below the card (none at 0).
        Rectangle {
            objectName: "cardShadow"
            visible: Theme.cardElevation > 0
            z: -1
            anchors.fill: parent
            anchors.topMargin: Theme.cardElevation / 2
            anchors.bottomMargin: -Theme.cardElevation
            radius: parent.radius
            color: Theme.withAlpha(Theme.shadow, 0.16)
        }
        StateLayer {
            radius: parent.radius
            visible: card.clickable
            hovered: card.hovered
            pressed: tap.pressed
            focused: card.visualFocus
        }
        FocusRing {
            shown: card.clickable && card.visualFocus
            cornerRadius: parent.radius
        }
    }

    // In the content (a pane takes every press before its background would see it), widened over
    // the padding so that the whole card answers.
    TapHandler {
        id: tap
        enabled: card.clickable
        margin: Math.max(card.leftPadding, card.rightPadding, card.topPadding, card.bottomPadding)
        onTapped: card.clicked()
    }
}
