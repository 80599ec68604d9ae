import QtQuick
import Bervasto.Ui
import QtQuick.Templates as T

// A Material 3 check box, optionally with a label after it.
T.CheckBox {
    id: control

    hoverEnabled: true
    spacing: 4
    padding: 0
    font: Theme.bodyLarge
    implicitWidth: implicitContentWidth + implicitIndicatorWidth + leftPadding + rightPadding
    implicitHeight: Math.max(implicitIndicatorHeight, implicitContentHeight) + topPadding + bottomPadding

    indicator: Item {
        implicitWidth: 40
        implicitHeight: 40
        x: control.mirrored ? control.width - width - control.rightPadding : control.leftPadding
        y: control.topPadding + (control.availableHeight - height) / 2
        Rectangle {
            anchors.fill: parent
            radius: 20
            color: control.checked ? Theme.primary : Theme.onSurface
            opacity: control.pressed ? Theme.pressedOpacity : control.hovered || control.visualFocus ? Theme.hoverOpacity : 0
        }
        Rectangle {
            anchors.centerIn: parent
            width: 18
            height: 18
            radius: 2
            color: control.checkState !== Qt.Unchecked
                   ? (control.enabled ? Theme.primary : Theme.withAlpha(Theme.onSurface, 0.38)) : "transparent"
            border.width: control.checkState !== Qt.Unchecked ? 0 : 2
            border.color: control.enabled ? Theme.onSurfaceVariant : Theme.withAlpha(Theme.onSurface, 0.38)
            Icon {
                anchors.centerIn: parent
                size: 18
                name: control.checkState === Qt.PartiallyChecked ? "remove" : control.checked ? "check" : ""
                color: Theme.onPrimary
            }
        }
    }

    contentItem: Text {
        leftPadding: control.mirrored ? 0 : control.indicator.width + control.spacing
        rightPadding: control.mirrored ? control.indicator.width + control.spacing : 0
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
