import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Bervasto.Ui
import Bervasto.Shell
import Bervasto.Records

// The register of the office's clients: coloured initial, type, phone and number of cases, with
// a search by name or phone.
Rectangle {
    id: screen

    property string recordId
    property string presetType
    property alias notes: noteHost
    // The page's title, as the navigator and its tests read it.
    readonly property string title: bar.title
    property alias appBar: bar
    readonly property bool inStack: StackView.view !== null

    readonly property var clients: Records.visibleClients(screen)
    readonly property var search: Records.clientsSearch(screen)
    readonly property var counts: Records.caseCounts(screen)
    readonly property var countOf: counts.value || ({})

    // The field starts empty, so the list does too: a kept search would hide clients unseen.
    Component.onCompleted: search.call("set", [""])

    color: Theme.surface
    LayoutMirroring.enabled: true
    LayoutMirroring.childrenInherit: true

    AppBar {
        id: bar
        objectName: "appBar"
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        title: "الموكلون"
        showBack: screen.inStack
        onBackClicked: Router.back("/")
    }

    Item {
        anchors.top: bar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom

        BusyIndicator {
            anchors.centerIn: parent
            running: visible
            visible: !screen.clients.hasValue && !screen.clients.hasError
        }

        AppText {
            anchors.centerIn: parent
            width: parent.width - 32
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            visible: screen.clients.hasError && !screen.clients.hasValue
            text: screen.clients.error
        }

        ColumnLayout {
            anchors.fill: parent
            anchors.margins: 16
            spacing: 8
            visible: screen.clients.hasValue

            FilledTextField {
                objectName: "clientsSearchField"
                Layout.fillWidth: true
                placeholderText: "ابحث عن موكل"
                leadingIconName: "search"
                onTextChanged: screen.search.call("set", [text])
            }

            AppText {
                objectName: "clientsCount"
                Layout.fillWidth: true
                text: Formats.toArabicDigits(String(screen.clients.count)) + " موكل"
                color: Theme.outline
            }

            EmptyState {
                objectName: "clientsEmpty"
                Layout.fillWidth: true
                Layout.fillHeight: true
                visible: screen.clients.count === 0
                message: "لا يوجد موكلون بعد"
                iconName: "group"
                action: Component {
                    FilledButton {
                        iconName: "add"
                        text: "إضافة موكل"
                        onClicked: Router.push("/clients/new")
                    }
                }
            }

            ListView {
                objectName: "clientsListView"
                Layout.fillWidth: true
                Layout.fillHeight: true
                visible: screen.clients.count > 0
                clip: true
                spacing: 12
                bottomMargin: 88
                model: screen.clients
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
                    readonly property int caseCount: screen.countOf[clientId] || 0
                    width: ListView.view.width
                    height: card.implicitHeight
                    position: Math.max(0, index)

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
                        onClicked: Router.push("/clients/" + row.clientId)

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
                                    text: Records.casesLabel(row.caseCount)
                                    color: Theme.primary
                                }
                                IconButton {
                                    objectName: "copyPhone"
                                    visible: row.phone.length > 0
                                    iconName: "content_copy"
                                    toolTip: "نسخ الرقم"
                                    onClicked: {
                                        Clipboard.setText(row.phone)
                                        Feedback.showNote(noteHost, "تم نسخ الرقم")
                                    }
                                }
                            }
                        }
                    }
                }
            }
        }
    }

    Fab {
        objectName: "addClientFab"
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 16
        iconName: "add"
        ToolTip.text: "إضافة موكل"
        Accessible.name: ToolTip.text
        ToolTip.visible: hovered
        onClicked: Router.push("/clients/new")
    }

    NoteHost {
        id: noteHost
        anchors.fill: parent
        z: 10
    }
}
