pragma ComponentBehavior: Bound
import QtQuick
import Bervasto.Ui
import QtQuick.Templates as T

// A navigation rail: destinations stacked at the top of a vertical strip, the current one with its
// pill indicator. `model`: [{ icon, label, selectedFilled }, ...]; a selected
// destination with `selectedFilled` shows its icon's filled form.
Rectangle {
    id: rail

    property var model: []
    property int currentIndex: 0
    property alias header: headerSlot.data

    signal activated(int index)

    implicitWidth: 80
    implicitHeight: 400
    color: Theme.surface

    Column {
        anchors.top: parent.top
        anchors.topMargin: 12
        anchors.horizontalCenter: parent.horizontalCenter
        spacing: 12

        Item {
            id: headerSlot
            width: rail.width
            height: childrenRect.height + (children.length > 0 ? 28 : 0)
            visible: children.length > 0
        }

        Repeater {
            model: rail.model
            delegate: T.AbstractButton {
                id: destination
                required property int index
                required property var modelData
                readonly property bool selected: index === rail.currentIndex
                width: rail.width
                height: 56
                hoverEnabled: true
                focusPolicy: Qt.StrongFocus
                Keys.onReturnPressed: clicked()
                Keys.onEnterPressed: clicked()
                Accessible.name: modelData.label
                onClicked: {
                    rail.currentIndex = index
                    rail.activated(index)
                }
                contentItem: Item {
                    Rectangle {
                        width: 56
                        height: 32
                        radius: 16
                        anchors.horizontalCenter: parent.horizontalCenter
                        anchors.top: parent.top
                        color: destination.selected ? Theme.secondaryContainer : "transparent"
                        StateLayer {
                            radius: parent.radius
                            hovered: destination.hovered
                            pressed: destination.pressed
                            focused: destination.visualFocus
                        }
                        FocusRing {
                            shown: destination.visualFocus
                            cornerRadius: parent.radius
                        }
                        Icon {
                            anchors.centerIn: parent
                            name: destination.modelData.icon
                            filled: destination.selected && destination.modelData.selectedFilled === true
                            color: destination.selected ? Theme.onSecondaryContainer : Theme.onSurfaceVariant
                        }
                    }
                    Text {
                        // under the 32 px indicator
                        y: 32
                        anchors.horizontalCenter: parent.horizontalCenter
                        width: parent.width - 4
                        horizontalAlignment: Text.AlignHCenter
                        elide: Text.ElideRight
                        textFormat: Text.PlainText
                        text: destination.modelData.label
                        font: Theme.labelMedium
                        color: destination.selected ? Theme.onSurface : Theme.onSurfaceVariant
                    }
                }
            }
        }
    }
}
