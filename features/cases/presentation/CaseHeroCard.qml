import QtQuick
import QtQuick.Layouts
import Bervasto.Ui
import Bervasto.Cases

// The case detail screen's header: the title with the status label, the court and case type, and
// a tinted box with the client and, when known, the opponent.
AppCard {
    id: card
    objectName: "caseHeroCard"

    property caseDetailView view

    color: Theme.primary
    Accessible.name: view.title

    component HeroRow: RowLayout {
        property string label
        property string value
        Layout.fillWidth: true
        spacing: 12
        AppText {
            text: parent.label
            font: Theme.bodySmall
            color: Theme.withAlpha(Theme.onPrimary, 0.75)
        }
        AppText {
            objectName: "heroValue"
            Layout.fillWidth: true
            text: parent.value
            font.family: Theme.fontFamily
            font.pixelSize: Theme.bodyLarge.pixelSize
            font.weight: Font.DemiBold
            color: Theme.onPrimary
            horizontalAlignment: Text.AlignRight
            maximumLineCount: 1
            elide: Text.ElideRight
        }
    }

    ColumnLayout {
        anchors.left: parent.left
        anchors.right: parent.right
        spacing: 8

        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            AppText {
                objectName: "heroTitle"
                Accessible.role: Accessible.StaticText
                Accessible.name: text
                Layout.fillWidth: true
                text: card.view.title
                font: Theme.titleLarge
                color: Theme.onPrimary
                wrapMode: Text.Wrap
            }
            StatusBadge {
                objectName: "heroStatus"
                status: card.view.status || "underReview"
                backgroundColor: Theme.onPrimary
            }
        }
        AppText {
            objectName: "heroCourt"
            Layout.fillWidth: true
            text: card.view.courtLabel + " • " + card.view.caseTypeLabel
            color: Theme.onPrimary
            wrapMode: Text.Wrap
        }
        Rectangle {
            Layout.fillWidth: true
            implicitHeight: box.implicitHeight + 16
            radius: 12
            color: Theme.withAlpha(Theme.onPrimary, 0.12)
            ColumnLayout {
                id: box
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                anchors.leftMargin: 12
                anchors.rightMargin: 12
                spacing: 6
                HeroRow {
                    objectName: "heroClient"
                    label: "الموكل"
                    value: card.view.clientName || "—"
                }
                Rectangle {
                    Layout.fillWidth: true
                    visible: card.view.opponentName.length > 0
                    implicitHeight: 1
                    color: Theme.withAlpha(Theme.onPrimary, 0.24)
                }
                HeroRow {
                    objectName: "heroOpponent"
                    visible: card.view.opponentName.length > 0
                    label: "الخصم"
                    value: card.view.opponentName
                }
            }
        }
    }
}
