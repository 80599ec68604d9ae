pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import Qt.labs.qmlmodels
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
    readonly property alias items: starredItems

    title: "مميزة"
    // The toolkit's own back arrow: shown only when there is a page to go back to.
    showBack: StackView.view !== null && StackView.index > 0

    // Not `starred`: inside a case card that name is the card's own flag.
    StarredItems {
        id: starredItems
    }

    EmptyState {
        objectName: "starredEmpty"
        anchors.fill: parent
        visible: starredItems.hasValue && starredItems.count === 0
        message: "لا توجد عناصر مميزة"
        iconName: "star"
    }

    ListView {
        objectName: "starredList"
        anchors.fill: parent
        anchors.topMargin: 12
        anchors.bottomMargin: 12
        // Headers and cards in one centred readable column.
        anchors.leftMargin: Math.max(12, (parent.width - Theme.readableWidth) / 2)
        anchors.rightMargin: anchors.leftMargin
        visible: starredItems.count > 0
        clip: true
        spacing: 8
        model: starredItems
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}
        // One delegate per kind of line; every delegate takes only the roles it shows.
        delegate: DelegateChooser {
            role: "kind"
            DelegateChoice {
                roleValue: "header"
                AppText {
                    required property string title
                    objectName: "starredHeader"
                    width: ListView.view.width
                    topPadding: 8
                    text: title
                    font: Theme.titleSmall
                    color: Theme.primary
                    Accessible.role: Accessible.Heading
                    Accessible.name: text
                }
            }
            DelegateChoice {
                roleValue: "cases"
                CaseCard {
                    id: caseRow
                    required property string recordId
                    objectName: "starredCase"
                    width: ListView.view.width
                    // The card's own properties take the roles of the same names.
                    required title
                    required status
                    required courtLabel
                    required caseTypeLabel
                    required clientName
                    starred: true
                    starAction: () => starredItems.unstar("cases", caseRow.recordId)
                    onClicked: Router.push(Locations.caseDetail(caseRow.recordId))
                }
            }
            DelegateChoice {
                roleValue: "clients"
                AppCard {
                    id: clientRow
                    required property string recordId
                    required property string title
                    required property string subtitle
                    required property string initial
                    required property string avatarColor
                    objectName: "starredClient"
                    width: ListView.view.width
                    padding: 0
                    ListItem {
                        anchors.left: parent.left
                        anchors.right: parent.right
                        headline: clientRow.title
                        supportingText: clientRow.subtitle
                        onClicked: Router.push(Locations.clientDetail(clientRow.recordId))
                        leading: Rectangle {
                            width: 40
                            height: 40
                            radius: 20
                            color: clientRow.avatarColor
                            AppText {
                                objectName: "starredClientInitial"
                                anchors.centerIn: parent
                                text: clientRow.initial
                                color: "white"
                                font: Theme.titleMedium
                            }
                        }
                        trailing: IconButton {
                            objectName: "unstarClient"
                            iconName: "star"
                            iconFilled: true
                            iconColor: Theme.tertiary
                            toolTip: "إزالة التمييز"
                            onClicked: starredItems.unstar("clients", clientRow.recordId)
                        }
                    }
                }
            }
            DelegateChoice {
                roleValue: "tasks"
                AppCard {
                    id: taskRow
                    required property string recordId
                    required property string title
                    required property string subtitle
                    required property bool done
                    objectName: "starredTask"
                    width: ListView.view.width
                    padding: 0
                    ListItem {
                        anchors.left: parent.left
                        anchors.right: parent.right
                        headline: taskRow.title
                        supportingText: taskRow.subtitle
                        struckThrough: taskRow.done
                        muted: taskRow.done
                        leadingIconName: taskRow.done ? "check_circle" : "radio_button_unchecked"
                        leadingIconColor: Theme.outline
                        trailing: IconButton {
                            objectName: "unstarTask"
                            iconName: "star"
                            iconFilled: true
                            iconColor: Theme.tertiary
                            toolTip: "إزالة التمييز"
                            onClicked: starredItems.unstar("tasks", taskRow.recordId)
                        }
                    }
                }
            }
        }
    }
}
