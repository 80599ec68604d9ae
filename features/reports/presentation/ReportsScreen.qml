import QtQuick
import QtQuick.Layouts
import Bervasto.Ui
import Bervasto.Navigation
import Bervasto.Reports

// The office's summary: cases and clients, this month's sessions, expenses and fees, cases by
// status and tasks. The figures follow every change of the lists while the screen is open; the
// PDF button prints them on one page, with or without the money.
ScreenPage {
    id: screen

    property string recordId
    property string presetType
    readonly property reportFigureTexts figures: reportFigures.figures
    readonly property alias exportDialog: financeQuestion
    readonly property alias reportExport: exporter

    title: "التقارير"
    onShown: reportFigures.invalidate()

    ReportFigures {
        id: reportFigures
    }
    ReportExport {
        id: exporter
    }

    actions: IconButton {
        objectName: "exportPdfButton"
        iconName: "picture_as_pdf"
        toolTip: "تصدير PDF"
        Accessible.name: "تصدير PDF"
        enabled: !exporter.busy
        onClicked: financeQuestion.open()
    }

    component StatTile: AppCard {
        id: tile
        property string value
        property string label
        Layout.fillWidth: true
        Layout.preferredWidth: 1
        Accessible.role: Accessible.StaticText
        Accessible.name: label + ": " + value
        ColumnLayout {
            anchors.left: parent.left
            anchors.right: parent.right
            spacing: 4
            AppText {
                objectName: "statValue"
                Layout.fillWidth: true
                text: tile.value
                font.family: Theme.titleLarge.family
                font.pixelSize: Theme.titleLarge.pixelSize
                font.bold: true
                color: Theme.primary
                maximumLineCount: 1
            }
            AppText {
                Layout.fillWidth: true
                text: tile.label
                font: Theme.labelMedium
                color: Theme.onSurfaceVariant
            }
        }
    }

    component FigureLine: RowLayout {
        id: line
        property string label
        property string value
        Layout.fillWidth: true
        Accessible.role: Accessible.StaticText
        Accessible.name: label + ": " + value
        AppText {
            Layout.fillWidth: true
            text: line.label
            font: Theme.bodyLarge
        }
        AppText {
            objectName: "lineValue"
            text: line.value
            font: Theme.titleMedium
        }
    }

    component FigureCard: AppCard {
        id: card
        property string heading
        default property alias lines: cardColumn.data
        Layout.fillWidth: true
        ColumnLayout {
            id: cardColumn
            anchors.left: parent.left
            anchors.right: parent.right
            spacing: 8
            AppText {
                objectName: "cardHeading"
                Layout.fillWidth: true
                text: card.heading
                font: Theme.titleMedium
            }
        }
    }

    Flickable {
        id: body
        anchors.fill: parent
        contentHeight: column.implicitHeight + 32
        clip: true

        // A readable column, centred on a wide window: the cards' texts keep the readable width,
        // so a card wider than that would leave its headings and figures adrift inside it.
        ColumnLayout {
            id: column
            objectName: "reportColumn"
            width: Math.min(body.width - 32, Theme.readableWidth)
            x: (body.width - column.width) / 2
            y: 16
            spacing: 12

            RowLayout {
                Layout.fillWidth: true
                spacing: 12
                StatTile {
                    objectName: "casesTile"
                    value: screen.figures.casesCount
                    label: "الدعاوى"
                }
                StatTile {
                    objectName: "clientsTile"
                    value: screen.figures.clientsCount
                    label: "الموكلون"
                }
            }
            RowLayout {
                Layout.fillWidth: true
                spacing: 12
                StatTile {
                    objectName: "sessionsTile"
                    value: screen.figures.sessionsThisMonth
                    label: "جلسات الشهر"
                }
                StatTile {
                    objectName: "expensesTile"
                    value: screen.figures.totalExpenses
                    label: "إجمالي المصاريف"
                }
            }
            FigureCard {
                objectName: "feesCard"
                heading: "الأتعاب"
                FigureLine {
                    objectName: "agreedLine"
                    label: "المتفق عليها"
                    value: screen.figures.agreedFees
                }
                FigureLine {
                    objectName: "collectedLine"
                    label: "المحصّل"
                    value: screen.figures.collectedFees
                }
                FigureLine {
                    objectName: "remainingLine"
                    label: "المتبقي"
                    value: screen.figures.remainingFees
                }
            }
            FigureCard {
                objectName: "statusCard"
                heading: "الدعاوى حسب الحالة"
                Repeater {
                    model: screen.figures.statuses
                    delegate: RowLayout {
                        id: statusLine
                        objectName: "statusLine"
                        required property reportStatusCount modelData
                        Layout.fillWidth: true
                        Accessible.role: Accessible.StaticText
                        Accessible.name: badge.label + ": " + statusLine.modelData.count
                        StatusBadge {
                            id: badge
                            status: statusLine.modelData.status
                        }
                        Item {
                            Layout.fillWidth: true
                        }
                        AppText {
                            text: statusLine.modelData.count
                            font: Theme.titleMedium
                        }
                    }
                }
            }
            FigureCard {
                objectName: "tasksCard"
                heading: "المهام"
                FigureLine {
                    objectName: "openTasksLine"
                    label: "مفتوحة"
                    value: screen.figures.openTasks
                }
                FigureLine {
                    objectName: "doneTasksLine"
                    label: "منجزة"
                    value: screen.figures.doneTasks
                }
            }
        }
    }

    AppDialog {
        id: financeQuestion
        objectName: "exportReportDialog"
        title: "تصدير التقرير"
        text: "هل تريد تضمين البيانات المالية (المصاريف والأتعاب)؟"
        // Only the two answers print; a tap outside or Escape closes it without printing.
        footer: Item {
            implicitHeight: answers.implicitHeight + 24
            RowLayout {
                id: answers
                anchors.right: parent.right
                anchors.rightMargin: 24
                anchors.top: parent.top
                spacing: 8
                TextButton {
                    objectName: "withoutFinanceButton"
                    text: "بدونها"
                    onClicked: screen.answer(false)
                }
                FilledButton {
                    objectName: "withFinanceButton"
                    text: "تضمينها"
                    onClicked: screen.answer(true)
                }
            }
        }
    }

    function answer(includeFinance) {
        financeQuestion.close()
        exporter.exportPdf(includeFinance)
    }
}
