import QtQuick
import Bervasto.Ui
import QtQuick.Templates as T

// A card: the theme's tinted card colour, no elevation, 16 px corners. `clickable` adds the state
// layer and the clicked signal.
T.Pane {
    id: card

    property bool clickable: false
    property color color: Theme.cardColor
    signal clicked()

    padding: 16
    implicitWidth: Math.max(implicitBackgroundWidth, contentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight, contentHeight + topPadding + bottomPadding)
    hoverEnabled: clickable

    background: Rectangle {
        radius: Theme.cardRadius
        color: card.color
        StateLayer {
            radius: parent.radius
            visible: card.clickable
            hovered: card.hovered
            pressed: tap.pressed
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
