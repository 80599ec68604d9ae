import QtQuick
import Bervasto.Ui
import QtQuick.Templates as T

// A floating action button; with `text` it is the extended one.
T.Button {
    id: control

    property string iconName: "add"

    readonly property bool _extended: text.length > 0

    implicitWidth: _extended ? Math.max(80, implicitContentWidth + leftPadding + rightPadding) : 56
    implicitHeight: 56
    leftPadding: _extended ? (mirrored ? 20 : 16) : 16
    rightPadding: _extended ? (mirrored ? 16 : 20) : 16
    font: Theme.labelLarge
    focusPolicy: Qt.StrongFocus
    hoverEnabled: true
    Keys.onReturnPressed: clicked()
    Keys.onEnterPressed: clicked()

    contentItem: IconLabel {
        spacing: 12
        iconName: control.iconName
        iconColor: Theme.onPrimaryContainer
        text: control.text
        textShown: control._extended
        font: control.font
        color: Theme.onPrimaryContainer
    }

    background: Item {
        Rectangle {
            anchors.fill: parent
            anchors.topMargin: 3
            anchors.bottomMargin: -3
            radius: Theme.shapeLarge
            color: Theme.withAlpha(Theme.shadow, 0.12)
        }
        Rectangle {
            anchors.fill: parent
            anchors.topMargin: 1
            anchors.bottomMargin: -1
            radius: Theme.shapeLarge
            color: Theme.withAlpha(Theme.shadow, 0.14)
        }
        Rectangle {
            anchors.fill: parent
            radius: Theme.shapeLarge
            color: Theme.primaryContainer
            StateLayer {
                radius: parent.radius
                layerColor: Theme.onPrimaryContainer
                hovered: control.hovered
                pressed: control.pressed
                focused: control.visualFocus
            }
        }
        FocusRing {
            shown: control.visualFocus
            cornerRadius: Theme.shapeLarge
        }
    }
}
