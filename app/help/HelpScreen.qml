import QtQuick
import QtQuick.Controls
import Bervasto.Ui
import Bervasto.Navigation
import Bervasto.Shell

// The help screen at "/help": the five topics; a tap opens the topic's sheet.
ScreenPage {
    id: screen

    property HelpSheet openSheet: null

    title: "المساعدة"

    ListView {
        id: list
        objectName: "helpTopics"
        anchors.fill: parent
        // One centred column of the readable width on a wide window.
        anchors.leftMargin: Math.max(0, (parent.width - Theme.readableWidth) / 2)
        anchors.rightMargin: anchors.leftMargin
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        model: HelpTopics.topics
        ScrollIndicator.vertical: ScrollIndicator {}

        // The header, rows and footer reach the list and the screen by their ids: with this file's
        // components bound, Qt 6.4's list view cannot make them.
        // qmllint disable unqualified
        header: AppText {
            width: list.width
            leftPadding: 16
            rightPadding: 16
            topPadding: 16
            bottomPadding: 8
            text: "شروحات سريعة لأهم الميزات. اضغط أي موضوع لعرض خطواته."
            wrapMode: Text.Wrap
            elide: Text.ElideNone
            font: Theme.bodyMedium
            color: Theme.onSurfaceVariant
        }

        delegate: ListItem {
            required property var modelData
            readonly property string topicId: modelData.id
            objectName: "helpTopicRow"
            width: list.width
            leadingIconName: modelData.icon
            headline: modelData.title
            supportingText: modelData.summary
            trailingIconName: mirrored ? "chevron_right" : "chevron_left"
            onClicked: screen.openSheet = Help.showHelpSheet(screen, modelData, () => screen.openSheet = null)
        }

        footer: Item {
            width: list.width
            height: 24
        }
        // qmllint enable unqualified
    }
}
