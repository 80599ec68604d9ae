import QtQuick
import QtQuick.Controls

// Shown while start-up runs.
Page {
    Label {
        anchors.centerIn: parent
        text: "برفاستو"
        font.pixelSize: 32
    }
}
