import QtQuick
import Bervasto.Ui
import QtQuick.Templates as T

// A Material 3 icon button. `variant`: "standard", "filled", "tonal" or "outlined". Its `toolTip`
// names it for assistive technology and shows as a tooltip while the pointer rests on it.
T.Button {
    id: control

    property string iconName
    property bool iconFilled: false
    property string variant: "standard"
    property color iconColor: {
        if (!enabled)
            return Theme.withAlpha(Theme.onSurface, Theme.disabledContentOpacity)
        switch (variant) {
        case "filled": return Theme.onPrimary
        case "tonal": return Theme.onSecondaryContainer
        default: return Theme.onSurfaceVariant
        }
    }
    property string toolTip: ""
    // The tooltip, made when the pointer first rests on the button: most buttons never get one,
    // and a popup per button would be made with every page and row.
    readonly property PlainToolTip toolTipPopup: _tip
    property PlainToolTip _tip: null

    implicitWidth: 40
    implicitHeight: 40
    padding: 8
    focusPolicy: Qt.StrongFocus
    hoverEnabled: true
    Accessible.name: toolTip
    // A button that stands for a choice (the star) reads as checkable, in its state. Set again once
    // made: the button gives itself its own state when accessibility starts.
    property bool accessibleCheckable: checkable
    property bool accessibleChecked: checked
    Component.onCompleted: {
        Accessible.checkable = accessibleCheckable
        Accessible.checked = accessibleChecked
    }
    onAccessibleCheckableChanged: Accessible.checkable = accessibleCheckable
    onAccessibleCheckedChanged: Accessible.checked = accessibleChecked
    readonly property bool _readerActive: AccessibilityState.active
    on_ReaderActiveChanged: {
        Accessible.checkable = accessibleCheckable
        Accessible.checked = accessibleChecked
    }
    Keys.onReturnPressed: clicked()
    Keys.onEnterPressed: clicked()

    onHoveredChanged: {
        if (hovered && !_tip && toolTip.length > 0) {
            _tip = tipComponent.createObject(control, {
                text: Qt.binding(() => control.toolTip),
                shown: Qt.binding(() => control.hovered && control.enabled)
            }) as PlainToolTip
        }
    }
    Component {
        id: tipComponent
        PlainToolTip {}
    }

    contentItem: Icon {
        name: control.iconName
        filled: control.iconFilled
        color: control.iconColor
    }

    background: Rectangle {
        radius: width / 2
        color: {
            if (!control.enabled && control.variant !== "standard" && control.variant !== "outlined")
                return Theme.withAlpha(Theme.onSurface, Theme.disabledContainerOpacity)
            switch (control.variant) {
            case "filled": return Theme.primary
            case "tonal": return Theme.secondaryContainer
            default: return "transparent"
            }
        }
        border.width: control.variant === "outlined" ? 1 : 0
        border.color: Theme.outline
        StateLayer {
            radius: parent.radius
            layerColor: control.iconColor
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
