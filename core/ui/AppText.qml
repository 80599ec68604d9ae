import QtQuick
import QtQuick.Layouts
import Bervasto.Ui

// Text as the components show it: plain text (never rich), aligned to the start of the line in
// right-to-left layouts whatever the script of the text, in the theme's font and colour. In a
// column on a wide window it keeps the readable width, centred, in line with the fields and rows.
Text {
    Layout.maximumWidth: Theme.readableWidth
    Layout.alignment: Layout.fillWidth ? Qt.AlignHCenter | Qt.AlignVCenter : 0
    textFormat: Text.PlainText
    horizontalAlignment: Text.AlignLeft
    color: Theme.onSurface
    font: Theme.bodyMedium
    elide: Text.ElideRight
}
