import QtQuick
import Bervasto.Ui

// A Material Symbols icon by its ligature name ("gavel", "event", ...).
Text {
    id: icon
    property string name
    property real size: 24

    text: name
    font.family: Theme.iconFamily
    font.pixelSize: size
    color: Theme.onSurfaceVariant
    width: size
    height: size
    horizontalAlignment: Text.AlignHCenter
    verticalAlignment: Text.AlignVCenter
    textFormat: Text.PlainText
    visible: name.length > 0
}
