pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Bervasto.Ui
import Bervasto.Navigation
import Bervasto.Home
import Bervasto.Tasks
import Bervasto.Sessions
import Bervasto.Cases

// The first tab: the update and backup banners, the greeting with today's date, the search
// launcher, today's and the next seven days' agenda, the quick actions and the overview counts.
// Lists still loading show as empty; a list that fails shows its failure above the greeting, and
// a damaged database file says so there.
ScreenPage {
    id: screen

    property string recordId
    property string presetType
    readonly property alias todayItems: todayModel
    readonly property alias upcomingItems: upcomingModel
    readonly property alias summary: homeSummary

    title: "Bervasto"
    showBack: false
    onShown: homeSummary.invalidate()

    HomeTodayList { id: todayModel }
    HomeUpcomingList { id: upcomingModel }
    HomeSummary { id: homeSummary }
    UpdateBanner { id: updateBanner }
    BackupBanner { id: backupBanner }

    appBar.actions: IconButton {
        objectName: "notificationsButton"
        iconName: "notifications"
        toolTip: "الإشعارات"
        onClicked: Router.push("/notifications")
    }

    Flickable {
        id: flick
        anchors.fill: parent
        contentHeight: column.implicitHeight + 24
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        // A readable column, centred on a wide window: the texts keep the readable width, so the
        // cards and rows beside them keep it too and all share one start and one end.
        ColumnLayout {
            id: column
            objectName: "homeColumn"
            width: Math.min(flick.width, Theme.readableWidth + 32)
            x: (flick.width - column.width) / 2
            spacing: 0

            HomeBanner {
                objectName: "updateBanner"
                due: updateBanner.due
                Layout.fillWidth: true
                Layout.margins: 16
                Layout.bottomMargin: 0
                color: Theme.primaryContainer
                contentColor: Theme.onPrimaryContainer
                iconName: "system_update"
                text: "تحديث متاح — الإصدار "
                    + Formats.toArabicDigits(updateBanner.version)
                actionText: "تنزيل"
                textName: "updateBannerText"
                actionName: "updateDownloadButton"
                closeName: "updateBannerClose"
                onActionClicked: updateBanner.download()
                onCloseClicked: updateBanner.dismiss()
            }

            HomeBanner {
                objectName: "backupBanner"
                due: backupBanner.hasValue && backupBanner.value === true
                Layout.fillWidth: true
                Layout.margins: 16
                Layout.bottomMargin: 0
                color: Theme.tertiaryContainer
                contentColor: Theme.onTertiaryContainer
                iconName: "backup"
                text: "ننصح بأخذ نسخة احتياطية لبياناتك"
                actionText: "نسخ احتياطي"
                textName: "backupBannerText"
                actionName: "backupBannerButton"
                closeName: "backupBannerClose"
                onActionClicked: Router.push("/settings")
                onCloseClicked: backupBanner.dismiss()
            }

            // The database cannot be read or written: said plainly, with what to do, and a way to
            // try again where the folder is at fault (full, read-only).
            Rectangle {
                objectName: "damageNotice"
                visible: homeSummary.notice !== ""
                Layout.fillWidth: true
                Layout.margins: 16
                Layout.bottomMargin: 0
                radius: Theme.cardRadius
                color: Theme.errorContainer
                implicitHeight: damageRow.implicitHeight + 24
                RowLayout {
                    id: damageRow
                    anchors.fill: parent
                    anchors.margins: 12
                    spacing: 12
                    Icon { name: "error"; color: Theme.onErrorContainer }
                    AppText {
                        objectName: "damageNoticeText"
                        Accessible.role: Accessible.StaticText
                        Accessible.name: text
                        Layout.fillWidth: true
                        wrapMode: Text.Wrap
                        color: Theme.onErrorContainer
                        text: homeSummary.notice
                    }
                    TextButton {
                        objectName: "damageNoticeRetry"
                        visible: homeSummary.retryable
                        text: "إعادة المحاولة"
                        onClicked: homeSummary.retry()
                    }
                }
            }

            // A list that cannot be read: not an empty office.
            FailureText {
                objectName: "homeFailure"
                visible: homeSummary.failure !== ""
                Layout.fillWidth: true
                Layout.margins: 16
                Layout.bottomMargin: 0
                namePrefix: "home"
                error: homeSummary.failure
            }

            AppText {
                objectName: "greeting"
                Accessible.role: Accessible.StaticText
                Accessible.name: text
                Layout.fillWidth: true
                Layout.topMargin: 16
                Layout.leftMargin: 16
                Layout.rightMargin: 16
                text: "مساء الخير"
                font: Theme.headlineSmall
            }
            AppText {
                objectName: "todayDate"
                Accessible.role: Accessible.StaticText
                Accessible.name: text
                Layout.fillWidth: true
                Layout.leftMargin: 16
                Layout.rightMargin: 16
                text: homeSummary.hasValue ? Formats.fullDate(homeSummary.now) : ""
                color: Theme.onSurfaceVariant
            }

            AppCard {
                id: searchLauncher
                objectName: "searchLauncher"
                Layout.fillWidth: true
                Layout.margins: 16
                clickable: true
                color: Theme.surfaceContainerHigh
                padding: 12
                accessibleRole: Accessible.Button
                Accessible.name: "ابحث في القضايا والموكلين"
                Accessible.onPressAction: clicked()
                onClicked: Router.push("/search")
                RowLayout {
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 12
                    Icon { name: "search"; color: Theme.onSurfaceVariant }
                    AppText {
                        Layout.fillWidth: true
                        text: "ابحث في القضايا والموكلين"
                        maximumLineCount: 1
                        color: Theme.onSurfaceVariant
                        font: Theme.bodyLarge
                    }
                }
            }

            AgendaSection {
                objectName: "todaySection"
                Layout.fillWidth: true
                title: "اليوم"
                emptyText: "لا مواعيد اليوم"
                model: todayModel
                summary: homeSummary
            }
            AgendaSection {
                objectName: "upcomingSection"
                Layout.fillWidth: true
                title: "القادم (٧ أيام)"
                emptyText: "لا مواعيد قادمة"
                model: upcomingModel
                summary: homeSummary
            }

            AppText {
                Layout.fillWidth: true
                Layout.topMargin: 24
                Layout.leftMargin: 16
                Layout.rightMargin: 16
                text: "إجراءات سريعة"
                font: Theme.titleMedium
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }
            GridLayout {
                Layout.fillWidth: true
                Layout.margins: 16
                columns: 2
                columnSpacing: 12
                rowSpacing: 12
                Repeater {
                    model: [
                        { name: "newCaseAction", icon: "gavel", label: "دعوى جديدة", location: "/cases/new" },
                        { name: "newClientAction", icon: "person_add", label: "موكل جديد", location: "/clients/new" },
                        { name: "newSessionAction", icon: "event", label: "جلسة جديدة", location: "" },
                        { name: "newTaskAction", icon: "checklist", label: "مهمة جديدة", location: "" }
                    ]
                    delegate: AppCard {
                        id: actionCard
                        required property var modelData
                        objectName: modelData.name
                        Layout.fillWidth: true
                        clickable: true
                        accessibleRole: Accessible.Button
                        Accessible.name: modelData.label
                        Accessible.onPressAction: clicked()
                        onClicked: {
                            if (modelData.location)
                                Router.push(modelData.location)
                            else if (modelData.name === "newTaskAction")
                                TaskSheets.showTaskSheet(screen, {})
                            else
                                CasePicking.pickCase(screen).then(caseId => {
                                    if (caseId && screen.visible)
                                        SessionSheets.showSessionSheet(screen, caseId)
                                })
                        }
                        ColumnLayout {
                            anchors.left: parent.left
                            anchors.right: parent.right
                            anchors.verticalCenter: parent.verticalCenter
                            spacing: 8
                            Icon { name: actionCard.modelData.icon; color: Theme.primary }
                            AppText {
                                Layout.fillWidth: true
                                text: actionCard.modelData.label
                                wrapMode: Text.Wrap
                                maximumLineCount: 2
                                font: Theme.labelLarge
                            }
                        }
                    }
                }
            }

            AppText {
                Layout.fillWidth: true
                Layout.topMargin: 8
                Layout.leftMargin: 16
                Layout.rightMargin: 16
                text: "نظرة عامة"
                font: Theme.titleMedium
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }
            AppCard {
                objectName: "overviewCard"
                Layout.fillWidth: true
                Layout.margins: 16
                RowLayout {
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 0
                    Repeater {
                        model: [
                            { name: "casesFigure", key: "cases", label: "الدعاوى", location: "/cases" },
                            { name: "clientsFigure", key: "clients", label: "الموكلون", location: "/clients" },
                            { name: "sessionsTodayFigure", key: "sessionsToday", label: "جلسات اليوم", location: "/calendar" }
                        ]
                        delegate: RowLayout {
                            id: figureSlot
                            required property var modelData
                            required property int index
                            Layout.fillWidth: true
                            spacing: 0
                            Rectangle {
                                visible: figureSlot.index > 0
                                Layout.fillHeight: true
                                implicitWidth: 1
                                color: Theme.outlineVariant
                            }
                            AppCard {
                                id: figureCard
                                readonly property string figure: Formats.arabicNumber(({
                                        cases: homeSummary.cases,
                                        clients: homeSummary.clients,
                                        sessionsToday: homeSummary.sessionsToday
                                    })[figureSlot.modelData.key])
                                objectName: figureSlot.modelData.name
                                Layout.fillWidth: true
                                clickable: true
                                color: "transparent"
                                padding: 8
                                accessibleRole: Accessible.Button
                                Accessible.name: figure + " " + figureSlot.modelData.label
                                Accessible.onPressAction: clicked()
                                onClicked: Router.push(figureSlot.modelData.location)
                                ColumnLayout {
                                    anchors.left: parent.left
                                    anchors.right: parent.right
                                    anchors.verticalCenter: parent.verticalCenter
                                    spacing: 4
                                    Text {
                                        Layout.alignment: Qt.AlignHCenter
                                        text: figureCard.figure
                                        textFormat: Text.PlainText
                                        font: Theme.headlineSmall
                                        color: Theme.onSurface
                                    }
                                    Text {
                                        Layout.alignment: Qt.AlignHCenter
                                        text: figureSlot.modelData.label
                                        textFormat: Text.PlainText
                                        font: Theme.labelMedium
                                        color: Theme.onSurfaceVariant
                                    }
                                }
                            }
                        }
                    }
                }
            }
        }
    }
}
