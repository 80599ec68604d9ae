import QtQuick
import Bervasto.Ui
import QtQuick.Templates as T

// A Material 3 plain tooltip: a short label on the inverse surface, shown above its control after
// the pointer has rested on it for `delay` ms, while `shown` holds. A press on the control puts it
// away until `shown` ends: a tip left open under a dialog the control opened outlives the dialog
// when the keyboard closes it, and the window then drops the next click elsewhere.
T.ToolTip {
    id: tip

    property bool shown: false
    property bool _dismissed: false

    objectName: "plainToolTip"
    delay: 500
    x: parent ? (parent.width - width) / 2 : 0
    y: -height - 4
    margins: 4
    padding: 0
    leftPadding: 8
    rightPadding: 8
    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(24, implicitContentHeight + 8)
    closePolicy: T.Popup.NoAutoClose

    onShownChanged: {
        if (!shown) {
            _dismissed = false
            wait.stop()
            close()
        } else if (text.length > 0 && !_dismissed) {
            wait.restart()
        }
    }
    // The control: a button, whose `pressed` puts the tip away.
    readonly property var _control: parent
    Connections {
        target: tip._control
        ignoreUnknownSignals: true
        function onPressedChanged() {
            if (!tip._control.pressed)
                return
            tip._dismissed = true
            wait.stop()
            tip.close()
        }
    }
    // Made while its control is already hovered (on first use): the rest counts from now.
    Component.onCompleted: {
        if (shown && text.length > 0)
            wait.restart()
    }
    Timer {
        id: wait
        interval: tip.delay
        onTriggered: tip.open()
    }

    enter: Transition {
        NumberAnimation { property: "opacity"; from: 0; to: 1; duration: Theme.durationShort }
    }
    // No exit transition: a closing popup still takes the presses meant for the page, so a click
    // right after the pointer left the control would be lost.

    contentItem: Text {
        text: tip.text
        textFormat: Text.PlainText
        verticalAlignment: Text.AlignVCenter
        font: Theme.bodySmall
        color: Theme.onInverseSurface
    }
    background: Rectangle {
        radius: Theme.shapeExtraSmall
        color: Theme.inverseSurface
    }
}
