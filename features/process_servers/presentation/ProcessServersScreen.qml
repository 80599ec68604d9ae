pragma ComponentBehavior: Bound
import QtQuick
import Bervasto.Ui
import Bervasto.Navigation
import Bervasto.ProcessServers

// The register of process servers, by name; a tap opens the entry's sheet.
ListPage {
    id: screen

    property string recordId
    property string presetType
    readonly property alias servers: serversModel

    title: "المحضرون"
    model: serversModel
    namePrefix: "servers"
    addButtonName: "addServerFab"
    emptyMessage: "لا يوجد محضرون بعد"
    emptyIconName: "badge"
    addText: "إضافة محضر"
    onAddClicked: ProcessServerSheets.showProcessServerSheet(screen)

    ProcessServersList {
        id: serversModel
    }

    delegate: StaggeredListItem {
        id: row
        required property int index
        required property string serverId
        required property string name
        required property string initial
        required property string subtitle
        required property string dateText
        width: ListView.view.width
        height: card.implicitHeight
        position: Math.max(0, index)
        limiter: screen.limiter

        AppCard {
            id: card
            objectName: "serverTile"
            width: parent.width
            padding: 0
            implicitHeight: item.implicitHeight
            ListItem {
                id: item
                width: parent.width
                headline: row.name
                supportingText: row.subtitle
                trailingIconName: row.dateText.length > 0 ? "" : "chevron_left"
                leading: Rectangle {
                    width: 40
                    height: 40
                    radius: 20
                    color: Theme.primaryContainer
                    AppText {
                        objectName: "serverInitial"
                        anchors.centerIn: parent
                        text: row.initial
                        font: Theme.titleMedium
                        color: Theme.onPrimaryContainer
                        elide: Text.ElideNone
                    }
                }
                trailing: AppText {
                    objectName: "serverDate"
                    visible: row.dateText.length > 0
                    text: row.dateText
                    font: Theme.labelMedium
                    color: Theme.primary
                }
                onClicked: ProcessServerSheets.showProcessServerSheet(screen, { serverId: row.serverId })
            }
        }
    }
}
