pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Bervasto.Ui
import Bervasto.Navigation
import Bervasto.Cases

// The cases list: the live cases through the kept query and filter, a search field, the filter
// sheet, and the add button.
ListPage {
    id: screen

    property string recordId
    property string presetType
    readonly property alias cases: casesModel
    readonly property alias search: casesSearch
    readonly property alias filter: casesFilter

    function openFilter() {
        filterSheet.open()
    }

    title: "الدعاوى"
    model: casesModel
    namePrefix: "cases"
    addButtonName: "addCaseFab"
    countText: Formats.toArabicDigits(String(casesModel.count)) + " دعوى"
    emptyMessage: "لا توجد دعاوى بعد"
    emptyIconName: "gavel"
    addText: "إضافة دعوى"
    onAddClicked: Router.push("/cases/new")

    // The kept query stays in force: the field shows it.
    Component.onCompleted: searchField.text = casesSearch.text

    CasesList {
        id: casesModel
    }
    CasesSearch {
        id: casesSearch
    }
    CasesFilter {
        id: casesFilter
    }
    ClientNames {
        id: clientNames
    }

    actions: IconButton {
        objectName: "filterButton"
        iconName: "tune"
        toolTip: "تصفية"
        onClicked: screen.openFilter()
    }

    header: FilledTextField {
        id: searchField
        objectName: "casesSearchField"
        Layout.fillWidth: true
        placeholderText: "ابحث في الدعاوى"
        leadingIconName: "search"
        onTextChanged: casesSearch.set(text)
    }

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
        limiter: screen.limiter
        CaseCard {
            id: caseCard
            objectName: "caseCard"
            width: parent.width
            height: implicitHeight
            title: row.title
            status: row.status
            courtLabel: row.courtLabel
            caseTypeLabel: row.caseTypeLabel
            clientName: clientNames.names.nameOf(row.clientId)
            property string caseId: row.caseId
            onClicked: Router.push(Locations.caseDetail(caseId))
        }
    }

    CaseFilterSheet {
        id: filterSheet
        filter: casesFilter
    }
}
