import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Bervasto.Ui
import Bervasto.Shell
import Bervasto.Records

// The cases list: the live cases through the kept query and filter, a search field, the filter
// sheet, and the add button.
Rectangle {
    id: screen

    property string recordId
    property string presetType
    property alias notes: noteHost
    // The page's title, as the navigator and its tests read it.
    readonly property string title: bar.title
    property alias appBar: bar
    readonly property bool inStack: StackView.view !== null

    readonly property var cases: Records.visibleCases(screen)
    readonly property var search: Records.casesSearch(screen)
    readonly property var filter: Records.casesFilter(screen)
    readonly property var clientNames: Records.clientNames(screen)

    // A client's name, looked up on the C++ side (the names of all clients never reach QML).
    function clientName(clientId) {
        void clientNames.revision // bindings that call this follow the names
        return clientNames.valueAt(clientId) || ""
    }

    function openFilter() {
        filterSheet.open()
    }

    // The kept query stays in force: the field shows it.
    Component.onCompleted: searchField.text = search.value || ""

    color: Theme.surface
    LayoutMirroring.enabled: true
    LayoutMirroring.childrenInherit: true

    AppBar {
        id: bar
        objectName: "appBar"
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        title: "الدعاوى"
        showBack: screen.inStack
        onBackClicked: Router.back("/")

        IconButton {
            objectName: "filterButton"
            iconName: "tune"
            toolTip: "تصفية"
            onClicked: screen.openFilter()
        }
    }

    Item {
        id: body
        anchors.top: bar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom

        BusyIndicator {
            anchors.centerIn: parent
            running: visible
            visible: !screen.cases.hasValue && !screen.cases.hasError
        }

        AppText {
            objectName: "casesError"
            anchors.centerIn: parent
            width: parent.width - 32
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            visible: screen.cases.hasError && !screen.cases.hasValue
            text: screen.cases.error
        }

        ColumnLayout {
            anchors.fill: parent
            anchors.margins: 16
            spacing: 8
            visible: screen.cases.hasValue

            FilledTextField {
                id: searchField
                objectName: "casesSearchField"
                Layout.fillWidth: true
                placeholderText: "ابحث في الدعاوى"
                leadingIconName: "search"
                onTextChanged: screen.search.call("set", [text])
            }

            AppText {
                objectName: "casesCount"
                Layout.fillWidth: true
                text: Formats.toArabicDigits(String(screen.cases.count)) + " دعوى"
                color: Theme.outline
            }

            EmptyState {
                objectName: "casesEmpty"
                Layout.fillWidth: true
                Layout.fillHeight: true
                visible: screen.cases.count === 0
                message: "لا توجد دعاوى بعد"
                iconName: "gavel"
                action: Component {
                    FilledButton {
                        objectName: "casesEmptyAdd"
                        iconName: "add"
                        text: "إضافة دعوى"
                        onClicked: Router.push("/cases/new")
                    }
                }
            }

            ListView {
                id: list
                objectName: "casesListView"
                Layout.fillWidth: true
                Layout.fillHeight: true
                visible: screen.cases.count > 0
                clip: true
                spacing: 12
                model: screen.cases
                bottomMargin: 88
                delegate: StaggeredListItem {
                    id: row
                    required property int index
                    required property string caseId
                    required property string title
                    required property string courtLabel
                    required property string caseTypeLabel
                    required property string status
                    required property string clientId
                    width: ListView.view.width
                    height: caseCard.implicitHeight
                    position: Math.max(0, index)
                    CaseCard {
                        id: caseCard
                        objectName: "caseCard"
                        width: parent.width
                        height: implicitHeight
                        title: row.title
                        status: row.status
                        courtLabel: row.courtLabel
                        caseTypeLabel: row.caseTypeLabel
                        clientName: screen.clientName(row.clientId)
                        property string caseId: row.caseId
                        onClicked: Router.push("/cases/" + caseId)
                    }
                }
            }
        }
    }

    Fab {
        objectName: "addCaseFab"
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 16
        iconName: "add"
        ToolTip.text: "إضافة دعوى"
        Accessible.name: ToolTip.text
        ToolTip.visible: hovered
        onClicked: Router.push("/cases/new")
    }

    CaseFilterSheet {
        id: filterSheet
        filter: screen.filter
    }

    NoteHost {
        id: noteHost
        anchors.fill: parent
        z: 10
    }
}
