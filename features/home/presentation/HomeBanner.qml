pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Layouts
import Bervasto.Ui

// A banner above the greeting: an icon, its text, one action and a close button. Its row is made
// when the banner first shows (most starts show none), then kept.
Rectangle {
    id: banner

    property bool due: false
    property string iconName
    property string text
    property string actionText
    property color contentColor
    // The object names of the text, the action and the close button.
    property string textName
    property string actionName
    property string closeName

    property bool _made: false
    property Item _row: null

    signal actionClicked()
    signal closeClicked()

    visible: due
    onDueChanged: _made = _made || due
    Component.onCompleted: _made = due
    radius: Theme.cardRadius
    implicitHeight: (_row ? _row.implicitHeight : 0) + 16

    // A repeater, not a loader: Qt 6.4's Loader cannot make a bound component.
    Repeater {
        model: banner._made ? 1 : 0
        onItemAdded: (index, item) => banner._row = item
        delegate: RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 16
            anchors.rightMargin: 8
            Icon { name: banner.iconName; color: banner.contentColor }
            AppText {
                objectName: banner.textName
                Accessible.role: Accessible.StaticText
                Accessible.name: text
                Layout.fillWidth: true
                wrapMode: Text.Wrap
                color: banner.contentColor
                text: banner.text
            }
            TextButton {
                objectName: banner.actionName
                text: banner.actionText
                onClicked: banner.actionClicked()
            }
            IconButton {
                objectName: banner.closeName
                iconName: "close"
                toolTip: "إخفاء"
                onClicked: banner.closeClicked()
            }
        }
    }
}
