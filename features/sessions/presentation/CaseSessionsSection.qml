pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Bervasto.Ui
import Bervasto.Navigation
import Bervasto.Sessions

// The card of one case's sessions, latest hearing first; "إضافة" and a tap on a row open the
// session sheet.
AppCard {
    id: section
    objectName: "caseSessionsSection"

    property string caseId
    readonly property alias sessions: sessionsModel

    CaseSessionsList {
        id: sessionsModel
        caseId: section.caseId
    }

    ColumnLayout {
        anchors.left: parent.left
        anchors.right: parent.right
        spacing: 4

        RowLayout {
            Layout.fillWidth: true
            AppText {
                Layout.fillWidth: true
                text: "الجلسات"
                font: Theme.titleMedium
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }
            TextButton {
                objectName: "addSessionButton"
                iconName: "add"
                text: "إضافة"
                Accessible.name: "إضافة جلسة"
                onClicked: SessionSheets.showSessionSheet(section, section.caseId)
            }
        }
        RowsStatus {
            rows: sessionsModel
            namePrefix: "sessions"
            emptyText: "لا توجد جلسات بعد"
        }
        // Rows are made only for the part of the list in the page's view.
        PageList {
            Layout.fillWidth: true
            spacing: 4
            accessibleName: "الجلسات"
            model: sessionsModel.hasError ? null : sessionsModel
            delegate: ListItem {
                required property string sessionId
                required property var date
                required property int decision
                required property string decisionLabel
                objectName: "sessionRow"
                width: ListView.view.width
                // A row kept for reuse is out of sight and out of a screen reader's reach.
                ListView.onPooled: visible = false
                ListView.onReused: visible = true
                headline: Formats.mediumDate(date) + " — " + Formats.timeOfDay(date)
                supportingText: decisionLabel
                supportingTextFont: Theme.bodySmall
                supportingTextColor: decision === 0 ? Theme.onSurfaceVariant : Theme.primary
                trailingIconName: "chevron_left"
                onClicked: SessionSheets.showSessionSheet(section, section.caseId, sessionId)
            }
        }
    }
}
