import QtQuick
import Bervasto.Ui

// Text as the components show it: plain text (never rich), aligned to the start of the line in
// right-to-left layouts whatever the script of the text, in the theme's font and colour.
Text {
    textFormat: Text.PlainText
    horizontalAlignment: Text.AlignLeft
    color: Theme.onSurface
    font: Theme.bodyMedium
    elide: Text.ElideRight
}
