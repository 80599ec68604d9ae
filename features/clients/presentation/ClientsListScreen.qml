pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Bervasto.Ui
import Bervasto.Navigation
import Bervasto.Clients

// The register of the office's clients: coloured initial, type, phone and number of cases, with
// a search by name or phone. The search text is kept while the program runs.
ListPage {
    id: screen

    property string recordId
    property string presetType
    readonly property alias clients: clientsModel
    readonly property alias search: clientsSearch

    title: "الموكلون"
    model: clientsModel
    namePrefix: "clients"
    addButtonName: "addClientFab"
    countText: Formats.toArabicDigits(String(clientsModel.count)) + " موكل"
    emptyMessage: "لا يوجد موكلون بعد"
    emptyIconName: "group"
    addText: "إضافة موكل"
    onAddClicked: Router.push("/clients/new")

    // The kept search stays in force: the field shows it.
    Component.onCompleted: searchField.text = clientsSearch.text

    ClientsList {
        id: clientsModel
    }
    ClientsSearch {
        id: clientsSearch
    }
    CaseCounts {
        id: caseCounts
    }

    header: FilledTextField {
        id: searchField
        objectName: "clientsSearchField"
        Layout.fillWidth: true
        placeholderText: "ابحث عن موكل"
        leadingIconName: "search"
        onTextChanged: clientsSearch.set(text)
    }

    delegate: StaggeredListItem {
        id: row
        required property int index
        required property string clientId
        required property string name
        required property string initial
        required property string avatarColor
        required property string typeLabel
        required property string phone
        required property string phoneText
        readonly property string casesText: caseCounts.counts.labelOf(row.clientId)
        width: ListView.view.width
        height: card.implicitHeight
        position: Math.max(0, index)
        limiter: screen.limiter

        AppCard {
            id: card
            objectName: "clientCard"
            property alias casesText: casesLabel.text
            width: parent.width
            implicitHeight: cardColumn.implicitHeight + 24
            clickable: true
            Accessible.name: row.name
            Accessible.description: row.typeLabel + (row.phone.length > 0 ? " • " + row.phoneText : "") + " • " + casesLabel.text
            Accessible.onPressAction: if (enabled) clicked()
            onClicked: Router.push(Locations.clientDetail(row.clientId))

            ColumnLayout {
                id: cardColumn
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                anchors.margins: 12
                spacing: 8

                RowLayout {
                    Layout.fillWidth: true
                    spacing: 12
                    Rectangle {
                        width: 44
                        height: 44
                        radius: 22
                        color: row.avatarColor
                        AppText {
                            objectName: "clientInitial"
                            anchors.centerIn: parent
                            text: row.initial
                            color: "white"
                            font: Theme.titleMedium
                        }
                    }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 4
                        RowLayout {
                            Layout.fillWidth: true
                            AppText {
                                Layout.fillWidth: true
                                text: row.name
                                font: Theme.titleMedium
                                maximumLineCount: 1
                            }
                            AssistChip {
                                text: row.typeLabel
                            }
                        }
                        RowLayout {
                            visible: row.phone.length > 0
                            spacing: 6
                            Icon {
                                name: "call"
                                size: 16
                                color: Theme.onSurfaceVariant
                            }
                            AppText {
                                objectName: "clientPhone"
                                text: row.phoneText
                                color: Theme.onSurfaceVariant
                            }
                        }
                    }
                }
                Rectangle {
                    Layout.fillWidth: true
                    height: 1
                    color: Theme.outlineVariant
                }
                RowLayout {
                    Layout.fillWidth: true
                    AppText {
                        id: casesLabel
                        objectName: "clientCases"
                        Layout.fillWidth: true
                        text: row.casesText
                        color: Theme.primary
                    }
                    IconButton {
                        objectName: "copyPhone"
                        visible: row.phone.length > 0
                        iconName: "content_copy"
                        toolTip: "نسخ الرقم"
                        onClicked: {
                            Clipboard.setText(row.phone)
                            Feedback.showNote(screen.notes, "تم نسخ الرقم")
                        }
                    }
                }
            }
        }
    }
}
