import QtQuick
import Bervasto.Ui
import QtQuick.Layouts

// A small top app bar: an optional back button, the title at the start (not centred), actions at
// the end. It keeps its colour when content scrolls under it.
Rectangle {
    id: bar

    property string title
    property bool showBack: false
    // Back points right in a right-to-left layout.
    property string backIconName: "arrow_forward"
    property string backToolTip: "رجوع"
    default property alias actions: actionRow.data
    property alias leading: leadingSlot.data

    signal backClicked()

    implicitHeight: 64
    implicitWidth: 360
    color: Theme.surface

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: bar.showBack || leadingSlot.children.length > 0 ? 4 : 16
        anchors.rightMargin: 4
        spacing: 4

        IconButton {
            visible: bar.showBack
            iconName: bar.backIconName
            iconColor: Theme.onSurface
            toolTip: bar.backToolTip
            onClicked: bar.backClicked()
        }
        Item {
            id: leadingSlot
            visible: children.length > 0
            implicitWidth: childrenRect.width
            implicitHeight: childrenRect.height
        }
        Text {
            Layout.fillWidth: true
            Layout.leftMargin: bar.showBack || leadingSlot.visible ? 4 : 0
            text: bar.title
            Accessible.role: Accessible.StaticText
            Accessible.name: text
            textFormat: Text.PlainText
            horizontalAlignment: Text.AlignLeft
            elide: Text.ElideRight
            font: Theme.titleLarge
            color: Theme.onSurface
        }
        Row {
            id: actionRow
            spacing: 0
        }
    }
}
