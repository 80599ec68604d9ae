import QtQuick
import QtQuick.Controls

// Why the program could not start and what to do, for a start from a menu, where standard error
// is seen by no one.
Item {
    id: failure

    required property string reason
    required property string advice

    LayoutMirroring.enabled: true
    LayoutMirroring.childrenInherit: true
    implicitWidth: 460
    implicitHeight: column.implicitHeight + 48

    function dismiss() {
        failure.Window.window.close()
    }

    // Escape closes it from anywhere in the window, as a dialog's would.
    Keys.onEscapePressed: failure.dismiss()

    Rectangle {
        anchors.fill: parent
        color: "#fdfbff"
    }

    Column {
        id: column

        anchors.fill: parent
        anchors.margins: 24
        spacing: 12

        Text {
            width: parent.width
            text: "تعذّر تشغيل البرنامج"
            font.pixelSize: 20
            font.bold: true
            color: "#1a1b20"
            horizontalAlignment: Text.AlignLeft
        }
        Text {
            objectName: "reason"
            width: parent.width
            text: failure.reason
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.pixelSize: 15
            color: "#1a1b20"
            horizontalAlignment: Text.AlignLeft
        }
        Text {
            objectName: "advice"
            width: parent.width
            text: failure.advice
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.pixelSize: 15
            color: "#44474f"
            horizontalAlignment: Text.AlignLeft
        }
        Button {
            anchors.right: parent.right
            text: "إغلاق"
            // The one thing to do here: it has the keyboard from the start, and Enter presses it.
            focus: true
            onClicked: failure.dismiss()
            Keys.onReturnPressed: failure.dismiss()
            Keys.onEnterPressed: failure.dismiss()
        }
    }
}
