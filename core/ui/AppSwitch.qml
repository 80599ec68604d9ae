import QtQuick
import Bervasto.Ui
import QtQuick.Templates as T

// A Material 3 switch, optionally with a label before it.
T.Switch {
    id: control

    hoverEnabled: true
    spacing: 16
    padding: 4
    font: Theme.bodyLarge
    implicitWidth: implicitContentWidth + implicitIndicatorWidth + (text.length > 0 ? spacing : 0) + leftPadding + rightPadding
    implicitHeight: Math.max(implicitIndicatorHeight, implicitContentHeight) + topPadding + bottomPadding

    indicator: Rectangle {
        implicitWidth: 52
        implicitHeight: 32
        x: control.text.length > 0 ? (control.mirrored ? control.leftPadding : control.width - width - control.rightPadding)
                                   : control.leftPadding
        y: control.topPadding + (control.availableHeight - height) / 2
        radius: 16
        color: !control.enabled ? Theme.withAlpha(Theme.onSurface, control.checked ? 0.12 : 0.04)
                                : control.checked ? Theme.primary : Theme.surfaceContainerHighest
        border.width: control.checked ? 0 : 2
        border.color: control.enabled ? Theme.outline : Theme.withAlpha(Theme.onSurface, 0.12)

        Rectangle {
            property real d: control.pressed ? 28 : control.checked ? 24 : 16
            width: d
            height: d
            radius: d / 2
            anchors.verticalCenter: parent.verticalCenter
            x: 16 - d / 2 + control.visualPosition * 20
            color: !control.enabled ? Theme.withAlpha(Theme.onSurface, control.checked ? 1 : 0.38)
                                    : control.checked ? Theme.onPrimary : Theme.outline
            Behavior on x { NumberAnimation { duration: Theme.durationShort; easing.type: Easing.OutCubic } }
            Behavior on d { NumberAnimation { duration: Theme.durationShort } }
            Rectangle {
                anchors.centerIn: parent
                width: 40
                height: 40
                radius: 20
                z: -1
                color: control.checked ? Theme.primary : Theme.onSurface
                opacity: control.pressed ? Theme.pressedOpacity : control.hovered ? Theme.hoverOpacity : 0
            }
        }
    }

    contentItem: Text {
        leftPadding: control.mirrored ? control.indicator.width + control.spacing : 0
        rightPadding: control.mirrored ? 0 : control.indicator.width + control.spacing
        text: control.text
        textFormat: Text.PlainText
        horizontalAlignment: Text.AlignLeft
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
        font: control.font
        color: control.enabled ? Theme.onSurface : Theme.withAlpha(Theme.onSurface, Theme.disabledContentOpacity)
        visible: control.text.length > 0
    }
}
