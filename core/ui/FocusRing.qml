import QtQuick
import Bervasto.Ui

// The keyboard focus mark of a control: a 3 px ring in the secondary colour, 2 px outside the
// control's edge. It shows only for focus that came from the keyboard, so it never looks like the
// hover layer.
Rectangle {
    property bool shown: false
    property real cornerRadius: 0

    objectName: "focusRing"
    anchors.fill: parent
    anchors.margins: -5
    radius: cornerRadius > 0 ? cornerRadius + 5 : 0
    color: "transparent"
    border.width: 3
    border.color: Theme.secondary
    visible: shown
    z: 100

    onShownChanged: {
        if (shown)
            KeyNav.ensureVisible(this)
    }
}
