import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Bervasto.Ui
import Bervasto.Cases

// The sheet in which one case is chosen, with a search over title, subject and client name.
// `chosen(caseId)` on a tap; closing it otherwise chooses nothing. A failing query shows its
// error instead of rows.
BottomSheet {
    id: sheet

    property string query: ""
    readonly property var matches: {
        rows.value
        return rows.hasError ? [] : rows.matches(query)
    }

    signal chosen(string caseId)

    initialFraction: 0.72
    minFraction: 0.72
    maxFraction: 0.72
    liftForKeyboard: true

    CasePickerRows {
        id: rows
    }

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
            objectName: rows.hasError ? "pickerError" : "pickerEmpty"
            Layout.fillWidth: true
            Layout.fillHeight: true
            visible: rows.hasError || sheet.matches.length === 0
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            wrapMode: Text.Wrap
            textFormat: Text.PlainText
            text: rows.hasError ? rows.error : "لا توجد دعاوى"
            color: Theme.onSurfaceVariant
        }
        ListView {
            objectName: "pickerList"
            Layout.fillWidth: true
            Layout.fillHeight: true
            visible: sheet.matches.length > 0
            clip: true
            model: sheet.matches
            delegate: ListItem {
                required property var modelData
                objectName: "pickerRow"
                width: ListView.view.width
                leadingIconName: "gavel"
                headline: modelData.title
                supportingText: modelData.subtitle
                onClicked: sheet.chosen(modelData.caseId)
            }
        }
    }
}
