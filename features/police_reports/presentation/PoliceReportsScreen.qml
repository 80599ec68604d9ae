pragma ComponentBehavior: Bound
import QtQuick
import Bervasto.Ui
import Bervasto.Navigation
import Bervasto.PoliceReports

// The register of police reports, newest report date first; a tap opens the report's sheet.
ListPage {
    id: screen

    property string recordId
    property string presetType
    readonly property alias reports: reportsModel

    title: "المحاضر"
    model: reportsModel
    namePrefix: "reports"
    addButtonName: "addReportFab"
    emptyMessage: "لا توجد محاضر بعد"
    emptyIconName: "description"
    addText: "إضافة محضر"
    onAddClicked: PoliceReportSheets.showPoliceReportSheet(screen)

    PoliceReportsList {
        id: reportsModel
    }

    delegate: StaggeredListItem {
        id: row
        required property int index
        required property string reportId
        required property string title
        required property string subtitle
        required property string dateText
        width: ListView.view.width
        height: card.implicitHeight
        position: Math.max(0, index)
        limiter: screen.limiter

        AppCard {
            id: card
            objectName: "reportTile"
            width: parent.width
            padding: 0
            implicitHeight: item.implicitHeight
            ListItem {
                id: item
                width: parent.width
                leadingIconName: "description"
                headline: row.title
                supportingText: row.subtitle
                trailingIconName: row.dateText.length > 0 ? "" : "chevron_left"
                trailing: AppText {
                    objectName: "reportDate"
                    visible: row.dateText.length > 0
                    text: row.dateText
                    font: Theme.labelMedium
                    color: Theme.primary
                }
                onClicked: PoliceReportSheets.showPoliceReportSheet(screen, { reportId: row.reportId })
            }
        }
    }
}
