import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Bervasto.Ui
import Bervasto.Records

// The sheet in which one case is chosen, with a search over title, subject and client name.
// `chosen(caseId)` on a tap; closing it otherwise chooses nothing.
BottomSheet {
    id: sheet

    property string query: ""
    readonly property var matches: Records.pickerCases(sheet)

    onQueryChanged: matches.query = query

    signal chosen(string caseId)

    initialFraction: 0.72
    minFraction: 0.72
    maxFraction: 0.72
    liftForKeyboard: true

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 16
        LayoutMirroring.enabled: true
        LayoutMirroring.childrenInherit: true
        spacing: 12

        AppText {
            Layout.fillWidth: true
            text: "اختر الدعوى"
            font: Theme.titleLarge
        }
        FilledTextField {
            objectName: "pickerSearchField"
            Layout.fillWidth: true
            placeholderText: "ابحث في الدعاوى"
            leadingIconName: "search"
            onTextChanged: sheet.query = text
        }
        AppText {
            objectName: "pickerEmpty"
            Layout.fillWidth: true
            Layout.fillHeight: true
            visible: sheet.matches.count === 0
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            text: "لا توجد دعاوى"
            color: Theme.onSurfaceVariant
        }
        ListView {
            objectName: "pickerList"
            Layout.fillWidth: true
            Layout.fillHeight: true
            visible: sheet.matches.count > 0
            clip: true
            model: sheet.matches
            delegate: ListItem {
                required property string caseId
                required property string title
                required property string subtitle
                objectName: "pickerRow"
                width: ListView.view.width
                leadingIconName: "gavel"
                headline: title
                supportingText: subtitle
                onClicked: sheet.chosen(caseId)
            }
        }
    }
}
