import QtQuick
import QtQuick.Controls
import Bervasto.Ui

// Covers the window while the program learns whether a PIN is set (and when it cannot), and while
// the database file is converted once after an upgrade: then with the share done beneath the icon.
Rectangle {
    id: splash

    // The conversion's share done, 0 to 1; negative while none runs.
    property real progress: -1
    readonly property bool showsProgress: progress >= 0

    color: Theme.surface

    Icon {
        id: icon
        anchors.centerIn: parent
        name: "lock"
        size: 56
        color: Theme.onSurfaceVariant
    }

    Column {
        objectName: "conversionProgress"
        anchors.top: icon.bottom
        anchors.topMargin: 24
        anchors.horizontalCenter: parent.horizontalCenter
        width: Math.min(280, splash.width - 48)
        spacing: 8
        visible: splash.showsProgress

        AppText {
            width: parent.width
            text: "جارٍ تحديث ملف البيانات"
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            font: Theme.bodyLarge
            color: Theme.onSurfaceVariant
        }
        ProgressBar {
            objectName: "conversionBar"
            width: parent.width
            from: 0
            to: 1
            value: Math.max(0, splash.progress)
            Accessible.name: "جارٍ تحديث ملف البيانات"
        }
        AppText {
            objectName: "conversionPercent"
            width: parent.width
            text: Formats.arabicNumber(Math.floor(Math.max(0, splash.progress) * 100)) + "٪"
            horizontalAlignment: Text.AlignHCenter
            font: Theme.bodyMedium
            color: Theme.onSurfaceVariant
        }
    }
}
