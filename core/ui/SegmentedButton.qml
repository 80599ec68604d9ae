pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Bervasto.Ui
import QtQuick.Templates as T

// A single-choice segmented button. `model`: texts, or { label, icon } objects. The chosen
// segment shows a check mark. A click on another segment announces `activated(index)`; the owner
// stores the choice and its binding of `currentIndex` shows it (set here, it would break that
// binding).
Item {
    id: group

    property var model: []
    property int currentIndex: 0
    readonly property int count: model ? model.length : 0

    signal activated(int index)

    implicitHeight: 40 + Theme.densityOffset
    Layout.maximumWidth: Theme.readableWidth
    Layout.alignment: Layout.fillWidth ? Qt.AlignHCenter | Qt.AlignVCenter : 0
    implicitWidth: Math.max(row.implicitWidth, 120)

    function labelAt(i) {
        const m = model[i]
        return typeof m === "string" ? m : String(m.label)
    }
    function iconAt(i) {
        const m = model[i]
        return typeof m === "string" ? "" : String(m.icon || "")
    }

    Row {
        id: row
        anchors.fill: parent
        Repeater {
            model: group.count
            delegate: T.AbstractButton {
                id: segment
                required property int index
                readonly property bool selected: index === group.currentIndex
                readonly property bool first: index === 0
                readonly property bool last: index === group.count - 1
                readonly property real r: height / 2
                // Outer ends, in screen terms: the first segment sits at the right in a mirrored row.
                readonly property bool roundLeft: mirrored ? last : first
                readonly property bool roundRight: mirrored ? first : last

                width: group.width / Math.max(1, group.count)
                height: group.height
                hoverEnabled: true
                focusPolicy: Qt.StrongFocus
                Keys.onReturnPressed: clicked()
                Keys.onEnterPressed: clicked()
                Accessible.name: group.labelAt(index)
                onClicked: {
                    if (group.currentIndex !== index)
                        group.activated(index)
                }

                // The segment's fill and state layer, rounded only on the group's outer ends.
                Item {
                    id: shape
                    anchors.fill: parent
                    clip: true
                    Rectangle {
                        x: segment.roundLeft ? 0 : -segment.r
                        width: parent.width + (segment.roundLeft ? 0 : segment.r) + (segment.roundRight ? 0 : segment.r)
                        height: parent.height
                        radius: segment.r
                        color: segment.selected ? Theme.secondaryContainer : "transparent"
                        border.width: 1
                        border.color: Theme.outline
                        StateLayer {
                            radius: parent.radius
                            layerColor: segment.selected ? Theme.onSecondaryContainer : Theme.onSurface
                            hovered: segment.hovered
                            pressed: segment.pressed
                            focused: segment.visualFocus
                        }
                    }
                }
                FocusRing {
                    shown: segment.visualFocus
                    anchors.margins: -2
                    cornerRadius: segment.r
                }
                // The divider between this segment and the next.
                Rectangle {
                    visible: !segment.last
                    anchors.right: parent.right
                    width: 1
                    height: parent.height
                    color: Theme.outline
                }

                contentItem: Item {
                    Row {
                        anchors.centerIn: parent
                        spacing: 8
                        Icon {
                            anchors.verticalCenter: parent.verticalCenter
                            name: segment.selected ? "check" : group.iconAt(segment.index)
                            size: 18
                            color: segment.selected ? Theme.onSecondaryContainer : Theme.onSurface
                        }
                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            text: group.labelAt(segment.index)
                            textFormat: Text.PlainText
                            font: Theme.labelLarge
                            color: segment.selected ? Theme.onSecondaryContainer : Theme.onSurface
                        }
                    }
                }
            }
        }
    }
}
