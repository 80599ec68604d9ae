import QtQuick
import Bervasto.Ui

// The hover/press overlay of an interactive surface, in its content colour.
Rectangle {
    property bool hovered: false
    property bool pressed: false
    property bool focused: false
    property color layerColor: Theme.onSurface

    anchors.fill: parent
    color: layerColor
    opacity: pressed ? Theme.pressedOpacity : focused ? Theme.focusOpacity : hovered ? Theme.hoverOpacity : 0
    Behavior on opacity { NumberAnimation { duration: Theme.durationShort } }
}
