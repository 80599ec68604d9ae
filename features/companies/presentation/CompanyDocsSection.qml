pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Bervasto.Ui
import Bervasto.Navigation
import Bervasto.Companies

// A company client's papers: one card per kind in the kinds' order, each with its papers and
// their expiry, and "إضافة" where another paper of the kind may be added.
ColumnLayout {
    id: section

    property string clientId
    readonly property alias papers: papersModel
    readonly property alias sheet: docSheet

    objectName: "companyDocsSection"
    spacing: 12

    function openSheet(kind, paperId) {
        docSheet.openFor(section.clientId, kind, paperId || "")
    }

    CompanyPapersList {
        id: papersModel
        clientId: section.clientId
    }

    CompanyDocSheet {
        id: docSheet
    }

    BusyIndicator {
        Layout.alignment: Qt.AlignHCenter
        visible: !papersModel.hasValue && !papersModel.hasError
        running: visible
    }
    FailureText {
        Layout.fillWidth: true
        visible: papersModel.hasError
        namePrefix: "companyDocs"
        error: papersModel.error
    }

    Repeater {
        model: papersModel.hasValue && !papersModel.hasError ? papersModel.kinds : []

        AppCard {
            id: kindCard
            required property choice modelData
            readonly property int kind: modelData.value
            objectName: "kindCard_" + kind
            Accessible.name: modelData.label
            Layout.fillWidth: true
            implicitHeight: kindColumn.implicitHeight + topPadding + bottomPadding

            ColumnLayout {
                id: kindColumn
                anchors.left: parent.left
                anchors.right: parent.right
                spacing: 4

                RowLayout {
                    Layout.fillWidth: true
                    AppText {
                        Layout.fillWidth: true
                        text: kindCard.modelData.label
                        font: Theme.titleMedium
                    }
                    TextButton {
                        objectName: "addPaper"
                        visible: papersModel.canAdd[kindCard.kind] === true
                        iconName: "add"
                        text: "إضافة"
                        Accessible.description: kindCard.modelData.label
                        onClicked: section.openSheet(kindCard.kind, "")
                    }
                }
                Repeater {
                    model: papersModel
                    ListItem {
                        id: paperRow
                        required property string paperId
                        required property int kind
                        required property string summary
                        required property string expiryText
                        required property bool expiryUrgent
                        objectName: "paperRow"
                        visible: kind === kindCard.kind
                        Layout.fillWidth: true
                        headline: summary
                        supportingText: expiryText
                        supportingTextFont: Theme.labelSmall
                        supportingTextColor: expiryUrgent ? Theme.error : Theme.primary
                        trailingIconName: "chevron_left"
                        onClicked: section.openSheet(kind, paperId)
                    }
                }
            }
        }
    }
}
