import QtQuick
import QtQuick.Layouts
import Bervasto.Ui

// The look of a text field, shared by the text field, the text area and the drop-down, as the
// theme's input settings say: filled or not, its corners, a border line or none, dense or not,
// a label that floats to the top when the field has focus or content (at the start of the line),
// optional icons and the supporting or error text below. On a wide window a field in a column
// keeps the readable width, centred.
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
    readonly property real minimumContainerHeight: Theme.inputDense ? 48 : 56
    readonly property color labelColor: !enabled ? Theme.withAlpha(Theme.onSurface, Theme.disabledContentOpacity)
                                                 : hasError ? Theme.error
                                                 : focused ? Theme.primary : Theme.onSurfaceVariant
    // Top of the input area when the label sits above it.
    readonly property real inputTop: label.length > 0 ? (Theme.inputDense ? 20 : 24) : 8
    readonly property alias container: container
    readonly property alias borderLine: borderLine

    signal clicked()
    signal trailingIconClicked()

    // A field reached by Tab scrolls into view.
    onFocusedChanged: {
        if (focused)
            KeyNav.ensureVisible(frame)
    }

    implicitWidth: 280
    Layout.maximumWidth: Theme.readableWidth
    Layout.alignment: Layout.fillWidth ? Qt.AlignHCenter | Qt.AlignVCenter : 0
    implicitHeight: container.height + (supporting.visible ? supporting.implicitHeight + 4 : 0)

    HoverHandler { id: hover }

    Rectangle {
        id: container
        width: parent.width
        height: Math.max(frame.minimumContainerHeight, inputArea.childrenRect.height + frame.inputTop + (Theme.inputDense ? 2 : 6))
        radius: Theme.fieldRadius
        color: !Theme.inputFilled ? "transparent"
               : frame.enabled ? Theme.surfaceContainerHighest : Theme.withAlpha(Theme.onSurface, 0.04)

        // The border line, only where the theme has one: the active indicator under a filled
        // field, an outline around an unfilled one; thicker and in the primary colour with focus.
        Rectangle {
            id: borderLine
            objectName: "fieldBorder"
            visible: Theme.inputBorderVisible
            readonly property real thickness: frame.focused || frame.hasError ? 2 : 1
            readonly property color lineColor: !frame.enabled ? Theme.withAlpha(Theme.onSurface, 0.38)
                                              : frame.hasError ? Theme.error
                                              : frame.focused ? Theme.primary : Theme.onSurfaceVariant
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: Theme.inputFilled ? thickness : parent.height
            radius: Theme.inputFilled ? 0 : parent.radius
            color: Theme.inputFilled ? lineColor : "transparent"
            border.width: Theme.inputFilled ? 0 : thickness
            border.color: lineColor
        }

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
            horizontalAlignment: Theme.inputLabelAtStart ? Text.AlignLeft : Text.AlignHCenter
            elide: Text.ElideRight
            color: frame.labelColor
            font.family: Theme.fontFamily
            font.pixelSize: frame.floated ? 12 : 16
            anchors.left: inputArea.left
            anchors.right: inputArea.right
            y: frame.floated ? (Theme.inputDense ? 2 : 4)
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
        // A notification: a screen reader speaks an error as it appears. Always one: the reader
        // keeps the role it first read.
        Accessible.role: Accessible.Notification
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
