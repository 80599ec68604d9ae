pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Bervasto.Ui
import Bervasto.Navigation
import Bervasto.Cases

// The cases list's filter: one chip per court and per case type, changed at once chip by chip.
BottomSheet {
    id: sheet

    // The kept filter (court, caseType: -1 for any).
    property CasesFilter filter: null
    readonly property int court: filter ? filter.court : -1
    readonly property int caseType: filter ? filter.caseType : -1
    readonly property bool hasAny: court >= 0 || caseType >= 0

    initialFraction: 0.7
    maxFraction: 0.9

    Flickable {
        anchors.fill: parent
        LayoutMirroring.enabled: true
        LayoutMirroring.childrenInherit: true
        contentHeight: column.implicitHeight + 32
        clip: true

        ColumnLayout {
            id: column
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.margins: 16
            spacing: 12

            RowLayout {
                Layout.fillWidth: true
                AppText {
                    Layout.fillWidth: true
                    text: "تصفية الدعاوى"
                    font: Theme.titleLarge
                }
                TextButton {
                    objectName: "filterClear"
                    visible: sheet.hasAny
                    text: "مسح"
                    onClicked: sheet.filter.clear()
                }
            }

            AppText {
                text: "المحكمة"
                font: Theme.titleSmall
            }
            Flow {
                Layout.fillWidth: true
                spacing: 8
                Repeater {
                    model: sheet.filter ? sheet.filter.courtOptions : []
                    FilterChip {
                        required property choice modelData
                        objectName: "courtChip_" + modelData.value
                        checkable: false
                        text: modelData.label
                        checked: sheet.court === modelData.value
                        onClicked: sheet.filter.setCourt(checked ? -1 : modelData.value)
                    }
                }
            }

            AppText {
                text: "نوع الدعوى"
                font: Theme.titleSmall
            }
            Flow {
                Layout.fillWidth: true
                spacing: 8
                Repeater {
                    model: sheet.filter ? sheet.filter.caseTypeOptions : []
                    FilterChip {
                        required property choice modelData
                        objectName: "typeChip_" + modelData.value
                        checkable: false
                        text: modelData.label
                        checked: sheet.caseType === modelData.value
                        onClicked: sheet.filter.setCaseType(checked ? -1 : modelData.value)
                    }
                }
            }
        }
    }
}
