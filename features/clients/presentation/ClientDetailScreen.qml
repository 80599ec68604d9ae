pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Bervasto.Ui
import Bervasto.Navigation
import Bervasto.Clients
import Bervasto.Companies
import Bervasto.PowersOfAttorney

// One client: the header, the client's data, for a company its contact data and papers, the
// client's cases and powers of attorney; star, edit, and delete after asking. The client and its
// cases are read afresh whenever the screen opens.
ScreenPage {
    id: screen

    property string recordId
    property string presetType
    readonly property alias client: clientDetail
    readonly property alias cases: casesModel
    readonly property alias deleteDialog: deleteDialog

    title: "تفاصيل الموكل"
    backFallback: "/clients"
    LayoutMirroring.enabled: true
    LayoutMirroring.childrenInherit: true

    ClientDetail {
        id: clientDetail
        clientId: screen.recordId
        onRemoved: {
            Haptics.removed()
            const host = screen.noteHostBelow()
            screen.goBack()
            if (host)
                Feedback.showNote(host, "تم حذف الموكل")
        }
        onWriteFailed: Feedback.showNote(screen.notes, Feedback.saveFailedText)
    }

    ClientCasesList {
        id: casesModel
        clientId: screen.recordId
    }

    AppDialog {
        id: deleteDialog
        objectName: "clientDeleteDialog"
        title: "حذف الموكل"
        acceptText: "حذف"
        acceptFilled: true
        onAccepted: clientDetail.remove()
    }

    actions: [
        IconButton {
            objectName: "starButton"
            readonly property bool starred: clientDetail.isStarred
            iconName: "star"
            iconFilled: starred
            iconColor: starred ? Theme.primary : Theme.onSurfaceVariant
            toolTip: "مميزة"
            accessibleCheckable: true
            accessibleChecked: starred
            enabled: !clientDetail.writing
            onClicked: clientDetail.toggleStar()
        },
        IconButton {
            objectName: "editButton"
            iconName: "edit"
            toolTip: "تعديل"
            onClicked: Router.push(Locations.clientEdit(screen.recordId))
        },
        IconButton {
            objectName: "deleteButton"
            iconName: "delete"
            toolTip: "حذف"
            enabled: !clientDetail.writing
            onClicked: {
                deleteDialog.text = clientDetail.deleteMessage(casesModel.hasValue ? casesModel.count : 0)
                deleteDialog.open()
            }
        }
    ]

    BusyIndicator {
        anchors.centerIn: parent
        visible: !clientDetail.hasValue && !clientDetail.hasError
        running: visible
    }
    FailureText {
        anchors.centerIn: parent
        width: parent.width - 32
        horizontalAlignment: Text.AlignHCenter
        visible: clientDetail.hasError
        namePrefix: "client"
        error: clientDetail.error
    }
    AppText {
        objectName: "clientMissing"
        anchors.centerIn: parent
        visible: clientDetail.hasValue && !clientDetail.hasError && !clientDetail.found
        text: "لا توجد عناصر"
    }

    Flickable {
        id: flick
        objectName: "clientDetailBody"
        anchors.fill: parent
        visible: clientDetail.found && !clientDetail.hasError
        contentHeight: body.implicitHeight + 32
        clip: true

        // Every card, heading, row and button in one centred readable column.
        ColumnLayout {
            id: body
            objectName: "clientDetailColumn"
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.topMargin: 16
            anchors.leftMargin: Math.max(16, (flick.width - Theme.readableWidth) / 2)
            anchors.rightMargin: anchors.leftMargin
            spacing: 12

            AppCard {
                objectName: "heroCard"
                Accessible.name: clientDetail.name
                Accessible.description: clientDetail.typeLabel
                Layout.fillWidth: true
                color: Theme.primary
                implicitHeight: heroRow.implicitHeight + topPadding + bottomPadding
                RowLayout {
                    id: heroRow
                    anchors.left: parent.left
                    anchors.right: parent.right
                    spacing: 16
                    Rectangle {
                        width: 56
                        height: 56
                        radius: 28
                        color: clientDetail.avatarColor
                        AppText {
                            objectName: "heroInitial"
                            anchors.centerIn: parent
                            text: clientDetail.initial
                            color: "white"
                            font: Theme.titleLarge
                        }
                    }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 4
                        AppText {
                            objectName: "heroName"
                            Layout.fillWidth: true
                            text: clientDetail.name
                            color: Theme.onPrimary
                            font: Theme.titleLarge
                            wrapMode: Text.Wrap
                            maximumLineCount: 2
                        }
                        AppText {
                            objectName: "heroType"
                            text: clientDetail.typeLabel
                            color: Theme.withAlpha(Theme.onPrimary, 0.85)
                        }
                    }
                }
            }

            InfoCard {
                objectName: "infoCard"
                title: "بيانات الموكل"
                rows: clientDetail.infoRows
            }
            InfoCard {
                objectName: "contactCard"
                title: "بيانات التواصل"
                rows: clientDetail.contactRows
            }

            // Made for a company only. A repeater, since a loader cannot make a component bound to
            // this file.
            Repeater {
                model: clientDetail.isCompany ? 1 : 0
                CompanyDocsSection {
                    Layout.fillWidth: true
                    clientId: screen.recordId
                }
            }

            AppCard {
                objectName: "casesCard"
                Accessible.name: "الدعاوى"
                Layout.fillWidth: true
                implicitHeight: casesColumn.implicitHeight + topPadding + bottomPadding
                ColumnLayout {
                    id: casesColumn
                    anchors.left: parent.left
                    anchors.right: parent.right
                    spacing: 8
                    AppText {
                        text: "الدعاوى"
                        font: Theme.titleMedium
                    }
                    RowsStatus {
                        rows: casesModel
                        namePrefix: "cases"
                        emptyText: "لا توجد دعاوى مرتبطة"
                    }
                    Repeater {
                        model: casesModel.hasError ? null : casesModel
                        ListItem {
                            id: caseRow
                            required property string caseId
                            required property string title
                            required property string subtitle
                            required property string status
                            objectName: "clientCaseRow"
                            Layout.fillWidth: true
                            headline: title
                            supportingText: subtitle
                            supportingTextColor: Theme.onSurfaceVariant
                            onClicked: Router.push(Locations.caseDetail(caseId))
                            trailing: StatusBadge {
                                status: caseRow.status
                            }
                        }
                    }
                }
            }

            ClientPoasSection {
                Layout.fillWidth: true
                clientId: screen.recordId
            }
        }
    }

    component InfoCard: AppCard {
        id: infoCard
        property string title
        property var rows: []
        Layout.fillWidth: true
        visible: rows.length > 0
        Accessible.name: title
        implicitHeight: infoColumn.implicitHeight + topPadding + bottomPadding
        ColumnLayout {
            id: infoColumn
            anchors.left: parent.left
            anchors.right: parent.right
            spacing: 8
            AppText {
                text: infoCard.title
                font: Theme.titleMedium
            }
            Repeater {
                model: infoCard.rows
                RowLayout {
                    id: field
                    required property var modelData
                    objectName: "field_" + modelData.label
                    Layout.fillWidth: true
                    spacing: 8
                    AppText {
                        Layout.preferredWidth: 88
                        Layout.alignment: Qt.AlignTop
                        text: field.modelData.label
                        color: Theme.onSurfaceVariant
                        wrapMode: Text.Wrap
                    }
                    AppText {
                        objectName: "fieldValue"
                        Layout.fillWidth: true
                        text: field.modelData.value
                        wrapMode: Text.Wrap
                    }
                }
            }
        }
    }
}
