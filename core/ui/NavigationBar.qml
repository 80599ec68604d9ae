pragma ComponentBehavior: Bound
import QtQuick
import Bervasto.Ui
import QtQuick.Templates as T

// A navigation bar: destinations side by side along the bottom, the current one with its pill
// indicator. `model`: [{ icon, label, selectedFilled }, ...]; a selected
// destination with `selectedFilled` shows its icon's filled form.
Rectangle {
    id: navBar

    property var model: []
    property int currentIndex: 0

    signal activated(int index)

    implicitHeight: 80
    implicitWidth: 360
    color: Theme.surfaceContainer

    Row {
        anchors.fill: parent
        Repeater {
            model: navBar.model
            delegate: T.AbstractButton {
                id: destination
                required property int index
                required property var modelData
                readonly property bool selected: index === navBar.currentIndex
                width: navBar.width / Math.max(1, navBar.model.length)
                height: navBar.height
                hoverEnabled: true
                focusPolicy: Qt.StrongFocus
                Keys.onReturnPressed: clicked()
                Keys.onEnterPressed: clicked()
                Accessible.name: modelData.label
                onClicked: {
                    navBar.currentIndex = index
                    navBar.activated(index)
                }
                contentItem: Item {
                    // The indicator with the label under it. At the standard 80 px the indicator
                    // sits 12 px down; a lower bar centres the indicator and its label.
                    Column {
                        width: parent.width
                        y: navBar.height >= 80 ? 12 : Math.max(2, (navBar.height - implicitHeight) / 2)
                        Rectangle {
                            width: 64
                            height: 32
                            radius: 16
                            anchors.horizontalCenter: parent.horizontalCenter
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
                            anchors.horizontalCenter: parent.horizontalCenter
                            width: parent.width - 8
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
}
