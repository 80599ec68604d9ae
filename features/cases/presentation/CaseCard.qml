import QtQuick
import QtQuick.Layouts
import Bervasto.Ui

// One case in the cases list (and in the starred items): the status stripe along the leading edge,
// the title with the status label, the court and case type, and the client's name when known.
AppCard {
    id: card

    property string title
    property string status: "underReview"
    property string courtLabel
    property string caseTypeLabel
    property string clientName
    property bool starred: false
    // Shows the star button and runs on its tap when set.
    property var starAction: null

    clickable: true
    implicitHeight: column.implicitHeight + 24
    Accessible.name: title
    Accessible.description: badge.label + " • " + courtLabel + " • " + caseTypeLabel + (clientName.length > 0 ? " • " + clientName : "")
    Accessible.onPressAction: if (enabled) clicked()

    Rectangle {
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        anchors.left: parent.left
        width: 5
        color: badge.statusColor
    }

    ColumnLayout {
        id: column
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        anchors.leftMargin: 5 + 12
        anchors.rightMargin: 12
        spacing: 4

        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            AppText {
                objectName: "caseTitle"
                Layout.fillWidth: true
                text: card.title
                font: Theme.titleMedium
                maximumLineCount: 1
            }
            StatusBadge {
                id: badge
                status: card.status
            }
            // Made only for a card with a star action: the cases list has none, and a button per
            // card would be made with every row. The button reaches the card by its id: a Loader
            // cannot make a bound component in Qt 6.4.
            // qmllint disable unqualified
            Loader {
                active: card.starAction !== null
                visible: active
                sourceComponent: IconButton {
                    objectName: "caseStar"
                    iconName: "star"
                    iconFilled: card.starred
                    iconColor: card.starred ? Theme.tertiary : Theme.onSurfaceVariant
                    toolTip: "مميزة"
                    accessibleCheckable: true
                    accessibleChecked: card.starred
                    onClicked: {
                        // A function given by the list that shows the card.
                        const action = card.starAction
                        if (action)
                            action()
                    }
                }
            }
            // qmllint enable unqualified
        }
        AppText {
            Layout.fillWidth: true
            text: card.courtLabel + " • " + card.caseTypeLabel
            color: Theme.onSurfaceVariant
            maximumLineCount: 1
        }
        RowLayout {
            visible: card.clientName.length > 0
            Layout.fillWidth: true
            spacing: 6
            Icon {
                name: "person"
                size: 16
                color: Theme.onSurfaceVariant
            }
            AppText {
                objectName: "caseClientName"
                Layout.fillWidth: true
                text: card.clientName
                maximumLineCount: 1
            }
        }
    }
}
