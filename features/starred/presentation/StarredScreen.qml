import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Bervasto.Ui
import Bervasto.Navigation
import Bervasto.Cases
import Bervasto.Starred

// Everything marked with a star: cases, clients and tasks in their groups. A star's tap clears it
// at once, without asking; the item leaves when its list does.
ScreenPage {
    id: screen

    property string recordId
    property string presetType
    readonly property alias items: starred

    title: "مميزة"
    // The toolkit's own back arrow: shown only when there is a page to go back to.
    showBack: StackView.view !== null && StackView.index > 0

    StarredItems {
        id: starred
    }

    EmptyState {
        objectName: "starredEmpty"
        anchors.fill: parent
        visible: starred.hasValue && starred.count === 0
        message: "لا توجد عناصر مميزة"
        iconName: "star"
    }

    ListView {
        objectName: "starredList"
        anchors.fill: parent
        anchors.margins: 12
        visible: starred.count > 0
        clip: true
        spacing: 8
        model: starred
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}
        delegate: Loader {
            id: row
            required property string kind
            required property string recordId
            required property string title
            required property string subtitle
            required property string status
            required property string courtLabel
            required property string caseTypeLabel
            required property string clientName
            required property string initial
            required property string avatarColor
            required property bool done
            width: ListView.view.width
            sourceComponent: kind === "header" ? headerLine : kind === "cases" ? caseRow
                : kind === "clients" ? clientRow : taskRow

            Component {
                id: headerLine
                AppText {
                    objectName: "starredHeader"
                    topPadding: 8
                    text: row.title
                    font: Theme.titleSmall
                    color: Theme.primary
                    Accessible.role: Accessible.Heading
                    Accessible.name: text
                }
            }
            Component {
                id: caseRow
                CaseCard {
                    objectName: "starredCase"
                    title: row.title
                    status: row.status
                    courtLabel: row.courtLabel
                    caseTypeLabel: row.caseTypeLabel
                    clientName: row.clientName
                    starred: true
                    starAction: () => starred.unstar("cases", row.recordId)
                    onClicked: Router.push(Locations.caseDetail(row.recordId))
                }
            }
            Component {
                id: clientRow
                AppCard {
                    objectName: "starredClient"
                    padding: 0
                    ListItem {
                        id: clientLine
                        anchors.left: parent.left
                        anchors.right: parent.right
                        headline: row.title
                        supportingText: row.subtitle
                        onClicked: Router.push(Locations.clientDetail(row.recordId))
                        leading: Rectangle {
                            width: 40
                            height: 40
                            radius: 20
                            color: row.avatarColor
                            AppText {
                                objectName: "starredClientInitial"
                                anchors.centerIn: parent
                                text: row.initial
                                color: "white"
                                font: Theme.titleMedium
                            }
                        }
                        trailing: IconButton {
                            objectName: "unstarClient"
                            iconName: "star"
                            iconColor: Theme.tertiary
                            toolTip: "إزالة التمييز"
                            onClicked: starred.unstar("clients", row.recordId)
                        }
                    }
                }
            }
            Component {
                id: taskRow
                AppCard {
                    objectName: "starredTask"
                    padding: 0
                    ListItem {
                        id: taskLine
                        anchors.left: parent.left
                        anchors.right: parent.right
                        headline: row.title
                        supportingText: row.subtitle
                        struckThrough: row.done
                        muted: row.done
                        leadingIconName: row.done ? "check_circle" : "radio_button_unchecked"
                        leadingIconColor: Theme.outline
                        trailing: IconButton {
                            objectName: "unstarTask"
                            iconName: "star"
                            iconColor: Theme.tertiary
                            toolTip: "إزالة التمييز"
                            onClicked: starred.unstar("tasks", row.recordId)
                        }
                    }
                }
            }
        }
    }
}
