import QtQuick
import Bervasto.Ui

// An icon before a text on one line, centred or at the start: the content of buttons and chips.
// Without an icon name only the text shows.
Item {
    id: label

    property string iconName: ""
    property real iconSize: 24
    property color iconColor: Theme.onSurfaceVariant
    property string text: ""
    property bool textShown: true
    property font font: Theme.labelLarge
    property color color: Theme.onSurface
    property real spacing: 8
    property bool centered: true

    implicitWidth: row.implicitWidth
    implicitHeight: row.implicitHeight

    Row {
        id: row
        anchors.horizontalCenter: label.centered ? label.horizontalCenter : undefined
        anchors.left: label.centered ? undefined : label.left
        anchors.verticalCenter: label.verticalCenter
        spacing: label.spacing
        Icon {
            name: label.iconName
            size: label.iconSize
            color: label.iconColor
            anchors.verticalCenter: parent.verticalCenter
        }
        Text {
            visible: label.textShown
            text: label.text
            font: label.font
            color: label.color
            textFormat: Text.PlainText
            anchors.verticalCenter: parent.verticalCenter
        }
    }
}
