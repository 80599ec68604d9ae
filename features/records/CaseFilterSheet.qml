import QtQuick
import QtQuick.Layouts
import QtQuick.Controls
import Bervasto.Ui
import Bervasto.Records

// The cases list's filter: one chip per court and per case type, changed at once chip by chip.
BottomSheet {
    id: sheet

    // The handle of the kept filter (value: { court, caseType }, -1 for any).
    property var filter: null
    readonly property var value: filter && filter.value ? filter.value : ({ court: -1, caseType: -1 })
    readonly property bool hasAny: value.court >= 0 || value.caseType >= 0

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
                    onClicked: sheet.filter.call("clear", [])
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
                    model: Records.courtOptions
                    FilterChip {
                        required property var modelData
                        objectName: "courtChip_" + modelData.value
                        checkable: false
                        text: modelData.label
                        checked: sheet.value.court === modelData.value
                        onClicked: sheet.filter.call("setCourt", [sheet.value.court === modelData.value ? -1 : modelData.value])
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
                    model: Records.caseTypeOptions
                    FilterChip {
                        required property var modelData
                        objectName: "typeChip_" + modelData.value
                        checkable: false
                        text: modelData.label
                        checked: sheet.value.caseType === modelData.value
                        onClicked: sheet.filter.call("setCaseType", [sheet.value.caseType === modelData.value ? -1 : modelData.value])
                    }
                }
            }
        }
    }
}
