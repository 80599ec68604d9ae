pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import Bervasto.Ui
import Bervasto.Navigation
import Bervasto.Home
import Bervasto.Tasks

// The next thirty days of sessions and open tasks, in time order; a bell on each record that has
// a reminder lead stored.
ScreenPage {
    id: screen

    property string recordId
    property string presetType
    readonly property alias alerts: alertsModel

    title: "الإشعارات"
    onShown: alertsModel.invalidate()

    UpcomingAlertsList { id: alertsModel }

    EmptyState {
        objectName: "notificationsEmpty"
        anchors.fill: parent
        visible: alertsModel.count === 0
        message: "لا تنبيهات قادمة"
        iconName: "notifications_off"
    }

    ListView {
        id: list
        objectName: "notificationsList"
        anchors.fill: parent
        // One centred column of the readable width on a wide window.
        anchors.leftMargin: Math.max(0, (parent.width - Theme.readableWidth) / 2)
        anchors.rightMargin: anchors.leftMargin
        visible: alertsModel.count > 0
        model: alertsModel
        clip: true
        spacing: 8
        topMargin: 8
        bottomMargin: 8
        ScrollBar.vertical: ScrollBar {}
        delegate: AppCard {
            id: card
            required property string kind
            required property string recordId
            required property string caseId
            required property string title
            required property var time
            required property bool hasLead
            readonly property bool isSession: kind === "session"
            objectName: isSession ? "sessionAlert" : "taskAlert"
            x: 16
            width: ListView.view.width - 32
            clickable: true
            padding: 0
            Accessible.name: title
            Accessible.description: row.supportingText
            Accessible.onPressAction: clicked()
            onClicked: {
                if (card.isSession)
                    Router.push(Locations.caseDetail(card.caseId))
                else
                    TaskSheets.showTaskSheet(screen, { taskId: card.recordId })
            }
            ListItem {
                id: row
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                enabled: false
                headline: card.title
                supportingText: card.isSession ? Formats.mediumDate(card.time) + " " + Formats.timeOfDay(card.time)
                                               : Formats.mediumDate(card.time)
                leadingIconName: card.isSession ? "gavel" : "checklist"
                trailingIconName: card.hasLead ? "notifications_active" : ""
            }
        }
    }
}
