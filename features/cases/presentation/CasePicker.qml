pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Bervasto.Ui
import Bervasto.Navigation
import Bervasto.Cases

// The sheet in which one case is chosen, with a search over title, subject and client name.
// `chosen(caseId)` on a tap; closing it otherwise chooses nothing. A failing query shows its
// error instead of rows.
BottomSheet {
    id: sheet

    property string query: ""

    signal chosen(string caseId)

    initialFraction: 0.72
    minFraction: 0.72
    maxFraction: 0.72
    liftForKeyboard: true

    CasePickerRows {
        id: rows
        query: sheet.query
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 16
        LayoutMirroring.enabled: true
        LayoutMirroring.childrenInherit: true
        spacing: 12

        AppText {
            objectName: "pickerTitle"
            Accessible.role: Accessible.StaticText
            Accessible.name: text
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
            visible: !rows.hasError && rows.count === 0
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            wrapMode: Text.Wrap
            textFormat: Text.PlainText
            text: "لا توجد دعاوى"
            color: Theme.onSurfaceVariant
        }
        FailureText {
            Layout.fillWidth: true
            Layout.fillHeight: true
            visible: rows.hasError
            horizontalAlignment: Text.AlignHCenter
            namePrefix: "picker"
            error: rows.error
        }
        ListView {
            objectName: "pickerList"
            Layout.fillWidth: true
            Layout.fillHeight: true
            visible: !rows.hasError && rows.count > 0
            clip: true
            model: rows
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
