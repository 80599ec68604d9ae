import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Bervasto.Ui
import Bervasto.Shell

// One help topic in a draggable sheet: icon and title, the introduction, the numbered steps and,
// when the topic has one, its closing note.
BottomSheet {
    id: sheet

    property var topic: ({})
    readonly property var steps: topic.steps || []
    readonly property bool hasNote: !!topic.hasNote
    property alias flickable: flick
    // Set by Help.showHelpSheet: run once closed, then go.
    property var whenClosed: null
    property bool destroyWhenClosed: false

    onClosed: {
        const callback = whenClosed
        whenClosed = null
        if (destroyWhenClosed)
            destroy()
        if (callback)
            callback()
    }

    initialFraction: 0.7
    minFraction: 0.4
    maxFraction: 0.92
    showDragHandle: true

    // A drag on the content, `up` pixels upwards (negative: down). Up, the sheet grows to its
    // largest size and then the text scrolls; down, the text scrolls back to its start and then
    // the sheet shrinks.
    function dragContent(up) {
        if (hostHeight <= 0)
            return
        let rest = up
        if (rest > 0) {
            const grow = Math.max(0, Math.min(rest, (maxFraction - fraction) * hostHeight))
            fraction += grow / hostHeight
            rest -= grow
            flick.contentY = Math.min(Math.max(0, flick.contentHeight - flick.height), flick.contentY + rest)
        } else if (rest < 0) {
            const back = Math.min(-rest, flick.contentY)
            flick.contentY -= back
            rest += back
            fraction = Math.max(0, fraction + rest / hostHeight)
        }
    }

    // A numbered step: the number in a filled circle, the text beside it.
    component Step: RowLayout {
        id: step
        property int number: 1
        property string text
        objectName: "helpStep"
        spacing: 12

        Rectangle {
            Layout.alignment: Qt.AlignTop
            implicitWidth: 26
            implicitHeight: 26
            radius: 13
            color: Theme.primaryContainer
            AppText {
                objectName: "helpStepNumber"
                anchors.centerIn: parent
                horizontalAlignment: Text.AlignHCenter
                text: Formats.arabicNumber(step.number)
                font.family: Theme.labelMedium.family
                font.pixelSize: Theme.labelMedium.pixelSize
                font.weight: Font.Bold
                color: Theme.onPrimaryContainer
            }
        }
        AppText {
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignTop
            Layout.topMargin: 3
            text: step.text
            wrapMode: Text.Wrap
            elide: Text.ElideNone
            font: Theme.bodyLarge
        }
    }

    // The closing hint: a lightbulb and the text on a soft tertiary box.
    component Note: Rectangle {
        id: note
        property string text
        objectName: "helpNote"
        implicitHeight: noteRow.implicitHeight + 24
        radius: 12
        color: Theme.withAlpha(Theme.tertiaryContainer, 0.5)

        RowLayout {
            id: noteRow
            anchors.fill: parent
            anchors.margins: 12
            spacing: 8
            Icon {
                Layout.alignment: Qt.AlignTop
                name: "lightbulb"
                size: 20
                color: Theme.tertiary
            }
            AppText {
                Layout.fillWidth: true
                Layout.alignment: Qt.AlignTop
                text: note.text
                wrapMode: Text.Wrap
                elide: Text.ElideNone
                font: Theme.bodyMedium
            }
        }
    }

    Flickable {
        id: flick
        anchors.fill: parent
        clip: true
        contentWidth: width
        contentHeight: content.implicitHeight + 24
        boundsBehavior: Flickable.StopAtBounds
        // The drags are the sheet's own (below); the wheel still scrolls.
        interactive: false
        ScrollIndicator.vertical: ScrollIndicator {}

        ColumnLayout {
            id: content
            x: 16
            width: flick.width - 32
            spacing: 0

            // Anchored rather than laid out: a wrapping title inside a row layout keeps the height
            // it had before its width was known.
            Item {
                Layout.fillWidth: true
                implicitHeight: Math.max(titleIcon.height, titleText.implicitHeight)
                Icon {
                    id: titleIcon
                    anchors.left: parent.left
                    anchors.verticalCenter: parent.verticalCenter
                    name: sheet.topic.icon || ""
                    color: Theme.primary
                }
                AppText {
                    id: titleText
                    objectName: "helpTitle"
                    anchors.left: titleIcon.right
                    anchors.leftMargin: 8
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    text: sheet.topic.title || ""
                    wrapMode: Text.Wrap
                    elide: Text.ElideNone
                    font: Theme.titleLarge
                }
            }
            AppText {
                objectName: "helpIntro"
                Layout.fillWidth: true
                Layout.topMargin: 8
                text: sheet.topic.intro || ""
                wrapMode: Text.Wrap
                elide: Text.ElideNone
                font: Theme.bodyMedium
                color: Theme.onSurfaceVariant
            }
            Item {
                implicitHeight: 16
            }
            Repeater {
                model: sheet.steps
                delegate: Step {
                    required property int index
                    required property string modelData
                    Layout.fillWidth: true
                    Layout.bottomMargin: 12
                    number: index + 1
                    text: modelData
                }
            }
            Note {
                visible: sheet.hasNote
                Layout.fillWidth: true
                Layout.topMargin: 8
                text: sheet.topic.note || ""
            }
        }
    }

    // The content moves the sheet as its handle does; let go below the smallest size, it closes.
    // Scene coordinates: the sheet itself moves under the pointer while it resizes.
    MouseArea {
        id: contentDrag
        objectName: "helpContentDrag"
        property real lastY: 0
        parent: flick
        anchors.fill: parent
        preventStealing: true
        onPressed: mouse => lastY = mapToItem(null, mouse.x, mouse.y).y
        onPositionChanged: mouse => {
            const y = mapToItem(null, mouse.x, mouse.y).y
            sheet.dragContent(lastY - y)
            lastY = y
        }
        onReleased: {
            if (sheet.fraction < sheet.minFraction)
                sheet.close()
        }
        onWheel: wheel => {
            const most = Math.max(0, flick.contentHeight - flick.height)
            flick.contentY = Math.max(0, Math.min(most, flick.contentY - wheel.angleDelta.y / 120 * 48))
        }
    }
}
