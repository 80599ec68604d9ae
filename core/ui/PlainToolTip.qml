import QtQuick
import Bervasto.Ui
import QtQuick.Templates as T

// A Material 3 plain tooltip: a short label on the inverse surface, shown above its control after
// the pointer has rested on it for `delay` ms, while `shown` holds.
T.ToolTip {
    id: tip

    property bool shown: false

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
        if (shown && text.length > 0)
            wait.restart()
        else {
            wait.stop()
            close()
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
    exit: Transition {
        NumberAnimation { property: "opacity"; to: 0; duration: 75 }
    }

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
