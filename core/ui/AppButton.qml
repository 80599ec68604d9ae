import QtQuick
import Bervasto.Ui
import QtQuick.Templates as T

// A Material 3 common button. `variant`: "filled", "tonal", "outlined", "text" or "elevated";
// `iconName` puts an icon before the label.
T.Button {
    id: control

    property string variant: "filled"
    property string iconName: ""
    property bool destructive: false
    // Replaces the variant's content colour when set (for buttons on inverse surfaces).
    property color contentColor: "transparent"

    readonly property bool _hasIcon: iconName.length > 0
    readonly property color _container: {
        if (!enabled)
            return variant === "outlined" || variant === "text"
                    ? "transparent" : Theme.withAlpha(Theme.onSurface, Theme.disabledContainerOpacity)
        switch (variant) {
        case "filled": return destructive ? Theme.error : Theme.primary
        case "tonal": return Theme.secondaryContainer
        case "elevated": return Theme.surfaceContainerLow
        default: return "transparent"
        }
    }
    readonly property color _content: {
        if (contentColor.a > 0 && enabled)
            return contentColor
        if (!enabled)
            return Theme.withAlpha(Theme.onSurface, Theme.disabledContentOpacity)
        switch (variant) {
        case "filled": return destructive ? Theme.onError : Theme.onPrimary
        case "tonal": return Theme.onSecondaryContainer
        default: return destructive ? Theme.error : Theme.primary
        }
    }

    implicitWidth: Math.max(64, implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(40 + Theme.densityOffset, implicitContentHeight + topPadding + bottomPadding)
    topPadding: 0
    bottomPadding: 0
    leftPadding: variant === "text" ? 12 : (_hasIcon && !mirrored ? 16 : 24)
    rightPadding: variant === "text" ? 12 : (_hasIcon && mirrored ? 16 : 24)
    font: Theme.labelLarge
    focusPolicy: Qt.StrongFocus
    hoverEnabled: true
    Keys.onReturnPressed: clicked()
    Keys.onEnterPressed: clicked()

    contentItem: IconLabel {
        iconName: control.iconName
        iconSize: 18
        iconColor: control._content
        text: control.text
        font: control.font
        color: control._content
    }

    background: Rectangle {
        implicitHeight: 40 + Theme.densityOffset
        radius: height / 2
        color: control._container
        border.width: control.variant === "outlined" ? 1 : 0
        border.color: control.enabled ? Theme.outline : Theme.withAlpha(Theme.onSurface, 0.12)
        Rectangle {
            // a soft shadow for the elevated variant
            visible: control.variant === "elevated" && control.enabled
            z: -1
            anchors.fill: parent
            anchors.topMargin: 1
            anchors.bottomMargin: -1
            radius: parent.radius
            color: Theme.withAlpha(Theme.shadow, 0.18)
        }
        StateLayer {
            radius: parent.radius
            layerColor: control._content
            hovered: control.hovered
            pressed: control.pressed
            focused: control.visualFocus
        }
        FocusRing {
            shown: control.visualFocus
            cornerRadius: parent.radius
        }
    }
}
