pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Layouts
import Bervasto.Ui
import Bervasto.Navigation
import Bervasto.Home
import Bervasto.Tasks

// One agenda section of the home screen: its title, then a tile per session or task, or the muted
// empty text. A session opens its case; a task's box stores it done or open.
ColumnLayout {
    id: section

    property string title
    property string emptyText
    property var model
    // The element that stores a ticked task.
    property HomeSummary summary

    spacing: 0

    AppText {
        Layout.fillWidth: true
        Layout.topMargin: 16
        Layout.leftMargin: 16
        Layout.rightMargin: 16
        text: section.title
        font: Theme.titleMedium
        Accessible.role: Accessible.Heading
        Accessible.name: text
    }
    AppText {
        objectName: "agendaEmpty"
        Accessible.role: Accessible.StaticText
        Accessible.name: text
        Layout.fillWidth: true
        Layout.leftMargin: 16
        Layout.rightMargin: 16
        Layout.topMargin: 8
        visible: section.model.count === 0
        text: section.emptyText
        color: Theme.onSurfaceVariant
    }
    Repeater {
        model: section.model
        delegate: ListItem {
            id: tile
            required property string itemKey
            required property string kind
            required property string recordId
            required property string caseId
            required property string title
            required property var time
            required property bool done
            readonly property bool isSession: kind === "session"
            objectName: isSession ? "sessionTile" : "taskTile"
            Layout.fillWidth: true
            headline: title
            supportingText: {
                if (!time)
                    return "مهمة"
                return isSession ? Formats.mediumDate(time) + " · " + Formats.timeOfDay(time) : Formats.mediumDate(time)
            }
            leadingIconName: isSession ? "gavel" : ""
            trailingIconName: isSession ? "chevron_left" : ""
            struckThrough: !isSession && done
            muted: !isSession && done
            onClicked: {
                if (isSession)
                    Router.push(Locations.caseDetail(caseId))
                else
                    TaskSheets.showTaskSheet(section, { taskId: recordId })
            }
            leading: AppCheckBox {
                objectName: "taskDoneBox"
                visible: !tile.isSession
                checked: tile.done
                Accessible.name: tile.title
                // The list shows the stored state once the write comes back.
                onToggled: {
                    section.summary.toggleDone(tile.recordId)
                    checked = Qt.binding(() => tile.done)
                }
            }
        }
    }
}
