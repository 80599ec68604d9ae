pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Bervasto.Ui
import Bervasto.Navigation
import Bervasto.PowersOfAttorney

// The client's powers of attorney, latest first, with the button that adds one. A row opens the
// sheet over its record.
AppCard {
    id: section

    property string clientId
    readonly property alias poas: poasModel
    readonly property alias sheet: poaSheet

    objectName: "poasSection"
    Accessible.name: "التوكيلات"
    implicitHeight: column.implicitHeight + topPadding + bottomPadding

    function openSheet(poaId) {
        poaSheet.openFor(section.clientId, poaId || "")
    }

    ClientPoasList {
        id: poasModel
        clientId: section.clientId
    }

    PoaSheet {
        id: poaSheet
    }

    ColumnLayout {
        id: column
        anchors.left: parent.left
        anchors.right: parent.right
        spacing: 8

        RowLayout {
            Layout.fillWidth: true
            AppText {
                Layout.fillWidth: true
                text: "التوكيلات"
                font: Theme.titleMedium
            }
            TextButton {
                objectName: "addPoa"
                iconName: "add"
                text: "إضافة"
                onClicked: section.openSheet("")
            }
        }
        RowsStatus {
            rows: poasModel
            namePrefix: "poas"
            emptyText: "لا توجد توكيلات بعد"
        }
        Repeater {
            model: poasModel.hasError ? null : poasModel
            ListItem {
                required property string poaId
                required property string title
                required property string subtitle
                objectName: "poaRow"
                Layout.fillWidth: true
                headline: title
                supportingText: subtitle
                trailingIconName: "chevron_left"
                onClicked: section.openSheet(poaId)
            }
        }
    }
}
