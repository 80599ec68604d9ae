import QtQuick
import Bervasto.Ui

// Covers the window while the program learns whether a PIN is set (and when it cannot).
Rectangle {
    color: Theme.surface

    Icon {
        anchors.centerIn: parent
        name: "lock"
        size: 56
        color: Theme.onSurfaceVariant
    }
}
