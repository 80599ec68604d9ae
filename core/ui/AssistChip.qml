import QtQuick
import Bervasto.Ui
import QtQuick.Templates as T

// An assist chip: an outlined action with an optional leading icon.
T.AbstractButton {
    id: chip

    property string iconName: ""

    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    Keys.onReturnPressed: KeyNav.press(chip)
    Keys.onEnterPressed: KeyNav.press(chip)
    implicitHeight: 32
    implicitWidth: implicitContentWidth + leftPadding + rightPadding
    leftPadding: iconName.length > 0 && !mirrored ? 8 : 16
    rightPadding: iconName.length > 0 && mirrored ? 8 : 16
    font: Theme.labelLarge

    contentItem: IconLabel {
        centered: false
        iconName: chip.iconName
        iconSize: 18
        iconColor: Theme.primary
        text: chip.text
        font: chip.font
        color: Theme.onSurface
    }

    background: Rectangle {
        radius: Theme.shapeSmall
        color: "transparent"
        border.width: 1
        border.color: Theme.outlineVariant
        opacity: chip.enabled ? 1 : 0.38
        StateLayer {
            radius: parent.radius
            hovered: chip.hovered
            pressed: chip.pressed
            focused: chip.visualFocus
        }
        FocusRing {
            shown: chip.visualFocus
            cornerRadius: parent.radius
        }
    }
}
