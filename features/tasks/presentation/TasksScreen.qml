pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Bervasto.Ui
import Bervasto.Navigation
import Bervasto.Tasks

// The office's to-do list: open tasks first, each group by due day with the undated first. A
// tile's check ticks the task done at once; a tap opens it in the task sheet.
ListPage {
    id: screen

    property string recordId
    property string presetType
    readonly property alias tasks: tasksModel

    title: "المهام"
    model: tasksModel
    namePrefix: "tasks"
    addButtonName: "addTaskFab"
    emptyMessage: "لا توجد مهام بعد"
    emptyIconName: "checklist"
    addText: "إضافة مهمة"
    onAddClicked: TaskSheets.showTaskSheet(screen)

    TasksList {
        id: tasksModel
    }
    TaskActions {
        id: taskActions
    }

    delegate: StaggeredListItem {
        id: row
        required property int index
        required property string taskId
        required property string title
        required property bool done
        required property string dueText
        required property string chipLabel
        required property string chipColor
        required property var record
        width: ListView.view.width
        height: card.implicitHeight
        position: Math.max(0, index)
        limiter: screen.limiter

        AppCard {
            id: card
            objectName: "taskTile"
            width: parent.width
            implicitHeight: line.implicitHeight + 16
            padding: 8
            clickable: true
            Accessible.name: row.title
            // The due day and the priority, whichever the task has.
            Accessible.description: row.dueText.length > 0 && row.chipLabel.length > 0
                ? row.dueText + " • " + row.chipLabel : row.dueText + row.chipLabel
            Accessible.onPressAction: if (enabled) clicked()
            onClicked: TaskSheets.showTaskSheet(screen, { taskId: row.taskId })

            RowLayout {
                id: line
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                spacing: 8

                AppCheckBox {
                    objectName: "doneCheck"
                    checked: row.done
                    Accessible.name: row.title
                    onToggled: {
                        Haptics.selection()
                        taskActions.toggleDone(row.record)
                        // The box shows what is stored: the list's next rows set it.
                        checked = Qt.binding(() => row.done)
                    }
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 4
                    AppText {
                        objectName: "taskTitle"
                        Layout.fillWidth: true
                        text: row.title
                        font.family: Theme.fontFamily
                        font.pixelSize: Theme.bodyLarge.pixelSize
                        font.strikeout: row.done
                        color: row.done ? Theme.onSurfaceVariant : Theme.onSurface
                        maximumLineCount: 2
                        wrapMode: Text.Wrap
                    }
                    Flow {
                        Layout.fillWidth: true
                        visible: row.dueText.length > 0 || row.chipLabel.length > 0
                        spacing: 8
                        AppText {
                            objectName: "taskDue"
                            visible: row.dueText.length > 0
                            text: row.dueText
                            font: Theme.bodySmall
                            color: Theme.onSurfaceVariant
                        }
                        Rectangle {
                            objectName: "priorityChip"
                            visible: row.chipLabel.length > 0
                            radius: 12
                            color: row.chipColor.length > 0 ? Theme.withAlpha(row.chipColor, 0.14) : "transparent"
                            implicitWidth: chipText.implicitWidth + 16
                            implicitHeight: chipText.implicitHeight + 4
                            width: implicitWidth
                            height: implicitHeight
                            AppText {
                                id: chipText
                                objectName: "priorityChipLabel"
                                anchors.centerIn: parent
                                text: row.chipLabel
                                font.family: Theme.fontFamily
                                font.pixelSize: Theme.labelSmall.pixelSize
                                font.weight: Font.DemiBold
                                color: row.chipColor.length > 0 ? row.chipColor : Theme.onSurface
                            }
                        }
                    }
                }
                Icon {
                    // Points left, the way the row leads, right to left.
                    name: "chevron_left"
                }
            }
        }
    }
}
