import QtQuick
import QtQuick.Layouts
import Bervasto.Ui
import Bervasto.Cases

// "بيانات الدعوى": one line per detail, its label in a 96 px column, the value
// wrapping beside it, as stored.
AppCard {
    id: card
    objectName: "caseDetailsCard"

    property var details: []

    ColumnLayout {
        anchors.left: parent.left
        anchors.right: parent.right
        spacing: 8

        AppText {
            text: "بيانات الدعوى"
            font: Theme.titleMedium
        }
        Repeater {
            model: card.details
            delegate: RowLayout {
                id: detail
                required property caseDetailField modelData
                objectName: "detailField"
                Layout.fillWidth: true
                spacing: 8
                Accessible.role: Accessible.StaticText
                Accessible.name: modelData.label + ": " + modelData.value
                AppText {
                    Layout.preferredWidth: 96
                    Layout.alignment: Qt.AlignTop
                    text: detail.modelData.label
                    color: Theme.onSurfaceVariant
                }
                AppText {
                    objectName: "detailValue"
                    Layout.fillWidth: true
                    text: detail.modelData.value
                    wrapMode: Text.Wrap
                }
            }
        }
    }
}
