pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Templates as T
import Qt.labs.qmlmodels
import Bervasto.Ui
import Bervasto.Navigation
import Bervasto.Search
import Bervasto.Tasks
import Bervasto.ProcessServers

// The office-wide search: a field in place of the title, and the matching cases, clients, process
// servers and tasks in their groups, matched in C++ as the user types. Leaving forgets the text.
// The prompt and the empty view follow the text the rows were found for, so they change with them.
ScreenPage {
    id: screen

    property string recordId
    property string presetType
    readonly property alias results: searchResults
    readonly property alias field: queryField

    // Shown by no bar (the field stands in its place); the page is still known by it.
    title: "بحث"

    function open(kind, recordId) {
        if (kind === "cases")
            Router.push(Locations.caseDetail(recordId))
        else if (kind === "clients")
            Router.push(Locations.clientDetail(recordId))
        else if (kind === "processServers")
            ProcessServerSheets.showProcessServerSheet(screen, { serverId: recordId })
        else if (kind === "tasks")
            TaskSheets.showTaskSheet(screen, { taskId: recordId })
    }

    // The field takes the focus once the screen is the current page.
    StackView.onActivated: queryField.forceActiveFocus()

    GlobalSearchResults {
        id: searchResults
        query: queryField.text
    }

    appBar.titleContent: T.TextField {
        id: queryField
        objectName: "globalSearchField"
        anchors.fill: parent
        padding: 0
        background: null
        font: Theme.bodyLarge
        color: Theme.onSurface
        selectionColor: Theme.withAlpha(Theme.primary, 0.4)
        selectedTextColor: Theme.onSurface
        placeholderText: "بحث في الموكلين والدعاوى…"
        placeholderTextColor: Theme.onSurfaceVariant
        horizontalAlignment: TextInput.AlignLeft
        verticalAlignment: TextInput.AlignVCenter
        selectByMouse: true
        focus: true
        Accessible.name: placeholderText
        Component.onCompleted: forceActiveFocus()
        Text {
            anchors.fill: parent
            visible: queryField.length === 0 && queryField.preeditText.length === 0
            text: queryField.placeholderText
            textFormat: Text.PlainText
            verticalAlignment: Text.AlignVCenter
            elide: Text.ElideRight
            font: queryField.font
            color: queryField.placeholderTextColor
        }
        cursorDelegate: Rectangle {
            width: 2
            color: Theme.primary
            visible: queryField.activeFocus && queryField.cursorVisible
        }
    }

    EmptyState {
        objectName: "searchPrompt"
        anchors.fill: parent
        visible: searchResults.matchedQuery.length === 0
        message: "اكتب للبحث في الموكلين والدعاوى والمحضرين والمهام"
        iconName: "search"
    }

    EmptyState {
        objectName: "searchNoResults"
        anchors.fill: parent
        visible: searchResults.matchedQuery.length > 0 && searchResults.count === 0
        message: "لا نتائج"
        iconName: "search_off"
    }

    ListView {
        id: resultsView
        objectName: "searchResultsView"
        anchors.fill: parent
        // One centred column of the readable width on a wide window.
        anchors.leftMargin: Math.max(0, (parent.width - Theme.readableWidth) / 2)
        anchors.rightMargin: anchors.leftMargin
        visible: searchResults.matchedQuery.length > 0 && searchResults.count > 0
        clip: true
        model: searchResults
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}
        delegate: DelegateChooser {
            role: "kind"
            DelegateChoice {
                roleValue: "header"
                AppText {
                    required property string title
                    objectName: "searchGroupHeader"
                    width: ListView.view.width
                    leftPadding: 16
                    rightPadding: 16
                    topPadding: 16
                    bottomPadding: 8
                    text: title
                    font: Theme.titleSmall
                    color: Theme.primary
                    Accessible.role: Accessible.Heading
                    Accessible.name: text
                }
            }
            DelegateChoice {
                ListItem {
                    id: resultLine
                    required property string kind
                    required property string recordId
                    required property string title
                    required property string subtitle
                    objectName: "searchResult"
                    width: ListView.view.width
                    headline: title
                    supportingText: subtitle
                    leadingIconName: kind === "cases" ? "gavel" : kind === "clients" ? "person"
                        : kind === "processServers" ? "badge" : "checklist"
                    onClicked: screen.open(resultLine.kind, resultLine.recordId)
                }
            }
        }
    }
}
