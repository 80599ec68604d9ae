import QtQuick
import Bervasto.Ui
import QtQuick.Templates as T

// A filter chip: outlined when off, tonal with a check mark when on.
T.AbstractButton {
    id: chip

    property string iconName: ""

    checkable: true
    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    Keys.onReturnPressed: KeyNav.press(chip)
    Keys.onEnterPressed: KeyNav.press(chip)
    implicitHeight: 32
    implicitWidth: implicitContentWidth + leftPadding + rightPadding
    leftPadding: (checked || iconName.length > 0) && !mirrored ? 8 : 16
    rightPadding: (checked || iconName.length > 0) && mirrored ? 8 : 16
    font: Theme.labelLarge

    contentItem: IconLabel {
        centered: false
        iconName: chip.checked ? "check" : chip.iconName
        iconSize: 18
        iconColor: chip.checked ? Theme.onSecondaryContainer : Theme.primary
        text: chip.text
        font: chip.font
        color: chip.checked ? Theme.onSecondaryContainer : Theme.onSurfaceVariant
    }

    background: Rectangle {
        radius: Theme.shapeSmall
        color: chip.checked ? Theme.secondaryContainer : "transparent"
        border.width: chip.checked ? 0 : 1
        border.color: Theme.outlineVariant
        opacity: chip.enabled ? 1 : 0.38
        StateLayer {
            radius: parent.radius
            layerColor: chip.checked ? Theme.onSecondaryContainer : Theme.onSurfaceVariant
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
