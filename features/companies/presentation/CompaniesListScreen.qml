pragma ComponentBehavior: Bound

import QtQuick
import Bervasto.Ui
import Bervasto.Navigation
import Bervasto.Companies

// The office's company clients by name; a card opens the client, the button adds a company.
ListPage {
    id: screen

    property string recordId
    property string presetType
    readonly property alias companies: companiesModel

    title: "الشركات"
    model: companiesModel
    namePrefix: "companies"
    addButtonName: "addCompanyFab"
    addButtonExtended: true
    emptyMessage: "لا توجد شركات بعد"
    emptyIconName: "business"
    addText: "شركة جديدة"
    onAddClicked: Router.push("/clients/new?type=company")

    CompaniesList {
        id: companiesModel
    }

    delegate: StaggeredListItem {
        id: row
        required property int index
        required property string clientId
        required property string name
        required property string formLabel
        width: ListView.view.width
        height: item.implicitHeight
        position: Math.max(0, index)
        limiter: screen.limiter

        AppCard {
            width: parent.width
            implicitHeight: item.implicitHeight
            padding: 0
            ListItem {
                id: item
                objectName: "companyCard"
                width: parent.width
                leadingIconName: "business"
                leadingIconColor: Theme.primary
                headline: row.name
                supportingText: row.formLabel
                trailingIconName: "chevron_left"
                onClicked: Router.push(Locations.clientDetail(row.clientId))
            }
        }
    }
}
