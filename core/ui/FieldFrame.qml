import QtQuick
import Bervasto.Ui

// The look of a filled text field, shared by the text field, the text area and the drop-down:
// a filled container with 12 px corners and no border line, a label that floats to the top when
// the field has focus or content, optional icons and the supporting or error text below.
Item {
    id: frame

    property string label
    property string supportingText
    property string errorText
    property string leadingIconName
    property string trailingIconName
    property bool focused: false
    property bool populated: false
    property bool multiline: false
    property bool hovered: hover.hovered
    default property alias content: inputArea.data
    property alias inputArea: inputArea

    readonly property bool floated: focused || populated
    readonly property bool hasError: errorText.length > 0
    readonly property real minimumContainerHeight: 56
    readonly property color labelColor: !enabled ? Theme.withAlpha(Theme.onSurface, Theme.disabledContentOpacity)
                                                 : hasError ? Theme.error
                                                 : focused ? Theme.primary : Theme.onSurfaceVariant
    // Top of the input area when the label sits above it.
    readonly property real inputTop: label.length > 0 ? 24 : 8

    signal clicked()
    signal trailingIconClicked()

    implicitWidth: 280
    implicitHeight: container.height + (supporting.visible ? supporting.implicitHeight + 4 : 0)

    HoverHandler { id: hover }

    Rectangle {
        id: container
        width: parent.width
        height: Math.max(frame.minimumContainerHeight, inputArea.childrenRect.height + frame.inputTop + 6)
        radius: Theme.fieldRadius
        color: frame.enabled ? Theme.surfaceContainerHighest : Theme.withAlpha(Theme.onSurface, 0.04)

        StateLayer {
            radius: parent.radius
            hovered: frame.hovered && frame.enabled
        }

        TapHandler {
            enabled: frame.enabled
            onTapped: frame.clicked()
        }

        Icon {
            id: leading
            name: frame.leadingIconName
            anchors.left: parent.left
            anchors.leftMargin: 12
            anchors.verticalCenter: frame.multiline ? undefined : parent.verticalCenter
            anchors.top: frame.multiline ? parent.top : undefined
            anchors.topMargin: 16
            color: frame.enabled ? Theme.onSurfaceVariant : frame.labelColor
        }

        IconButton {
            id: trailing
            visible: frame.trailingIconName.length > 0
            iconName: frame.trailingIconName
            iconColor: frame.hasError ? Theme.error : Theme.onSurfaceVariant
            anchors.right: parent.right
            anchors.rightMargin: 4
            anchors.verticalCenter: parent.verticalCenter
            enabled: frame.enabled
            focusPolicy: Qt.NoFocus
            onClicked: frame.trailingIconClicked()
        }

        Text {
            id: floatingLabel
            text: frame.label
            textFormat: Text.PlainText
            horizontalAlignment: Text.AlignLeft
            elide: Text.ElideRight
            color: frame.labelColor
            font.family: Theme.fontFamily
            font.pixelSize: frame.floated ? 12 : 16
            anchors.left: inputArea.left
            anchors.right: inputArea.right
            y: frame.floated ? 4
                             : frame.multiline ? frame.inputTop - 2
                             : (container.height - implicitHeight) / 2
            Behavior on y { NumberAnimation { duration: Theme.durationShort; easing.type: Easing.OutCubic } }
            Behavior on font.pixelSize { NumberAnimation { duration: Theme.durationShort; easing.type: Easing.OutCubic } }
        }

        Item {
            id: inputArea
            anchors.left: leading.visible ? leading.right : parent.left
            anchors.leftMargin: leading.visible ? 12 : 16
            anchors.right: trailing.visible ? trailing.left : parent.right
            anchors.rightMargin: trailing.visible ? 4 : 16
            y: frame.multiline || frame.label.length > 0 ? frame.inputTop
                                                         : (container.height - childrenRect.height) / 2
            height: childrenRect.height
            opacity: frame.floated || frame.label.length === 0 ? 1 : 0
        }
    }

    Text {
        id: supporting
        visible: text.length > 0
        text: frame.hasError ? frame.errorText : frame.supportingText
        Accessible.role: Accessible.StaticText
        Accessible.name: text
        textFormat: Text.PlainText
        horizontalAlignment: Text.AlignLeft
        wrapMode: Text.Wrap
        font: Theme.bodySmall
        color: frame.hasError ? Theme.error : Theme.onSurfaceVariant
        anchors.top: container.bottom
        anchors.topMargin: 4
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.leftMargin: 16
        anchors.rightMargin: 16
    }
}
