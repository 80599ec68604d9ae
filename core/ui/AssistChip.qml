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
    implicitWidth: content.implicitWidth + leftPadding + rightPadding
    leftPadding: iconName.length > 0 && !mirrored ? 8 : 16
    rightPadding: iconName.length > 0 && mirrored ? 8 : 16
    font: Theme.labelLarge

    contentItem: Item {
        implicitWidth: content.implicitWidth
        Row {
            id: content
            anchors.verticalCenter: parent.verticalCenter
            anchors.left: parent.left
            spacing: 8
            Icon {
                anchors.verticalCenter: parent.verticalCenter
                name: chip.iconName
                size: 18
                color: Theme.primary
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: chip.text
                textFormat: Text.PlainText
                font: chip.font
                color: Theme.onSurface
            }
        }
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
