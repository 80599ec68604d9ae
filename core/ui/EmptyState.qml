import QtQuick
import Bervasto.Ui

// The view of an empty list: icon, message and an optional action, centred on the page.
Item {
    id: empty

    property string message
    property string iconName: "inbox"
    // The optional action, for example: Component { FilledButton { text: "..." } }
    property Component action: null
    readonly property bool hasAction: action !== null
    readonly property color _color: Theme.outline

    implicitWidth: column.implicitWidth + 48
    implicitHeight: column.implicitHeight + 48

    Column {
        id: column
        anchors.centerIn: parent
        spacing: 0

        Icon {
            anchors.horizontalCenter: parent.horizontalCenter
            name: empty.iconName
            size: 56
            color: empty._color
        }
        Item { width: 1; height: 12 }
        // The message's one-line width, measured apart: a wrapped text's own implicit width follows
        // the width it is given.
        TextMetrics {
            id: messageMetrics
            font: Theme.bodyLarge
            text: empty.message
        }
        Text {
            objectName: "emptyStateMessage"
            anchors.horizontalCenter: parent.horizontalCenter
            width: Math.min(Math.ceil(messageMetrics.advanceWidth) + 1, Math.max(0, empty.width - 48))
            Accessible.role: Accessible.StaticText
            Accessible.name: text
            text: empty.message
            textFormat: Text.PlainText
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            font: Theme.bodyLarge
            color: Theme.onSurfaceVariant
        }
        Item { width: 1; height: 16; visible: empty.hasAction }
        Loader {
            id: actionLoader
            objectName: "emptyStateAction"
            anchors.horizontalCenter: parent.horizontalCenter
            active: empty.hasAction
            visible: active
            sourceComponent: empty.action
        }
    }
}
