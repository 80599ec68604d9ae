import QtQuick
import Bervasto.Ui

// A Material Symbols icon by its ligature name ("gavel", "event", ...), outlined or `filled`.
Text {
    id: icon
    property string name
    property real size: 24
    property bool filled: false

    text: name
    // The filled forms are a font of their own, cut from the variable symbols font at FILL 1.
    font.family: filled ? "Material Symbols Outlined Filled" : Theme.iconFamily
    font.pixelSize: size
    color: Theme.onSurfaceVariant
    width: size
    height: size
    horizontalAlignment: Text.AlignHCenter
    verticalAlignment: Text.AlignVCenter
    textFormat: Text.PlainText
    visible: name.length > 0
}
