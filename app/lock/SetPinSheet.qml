import QtQuick
import QtQuick.Layouts
import Bervasto.Ui
import Bervasto.Lock

// The sheet that sets a new PIN or replaces the old one (opened by LockSheets.showSetPinSheet).
BottomSheet {
    id: sheet
    objectName: "setPinSheet"

    // The NoteHost that shows the note after saving.
    property Item messenger: null
    property alias model: model
    property alias pinField: pinField
    property alias confirmField: confirmField
    property alias saveButton: saveButton

    // Qt.inputMethod is declared as a plain QObject; it is the QInputMethod.
    readonly property real _keyboard: Qt.inputMethod.visible // qmllint disable type
        ? Qt.inputMethod.keyboardRectangle.height : 0

    maxFraction: 1.0
    minFraction: 0.2
    initialFraction: hostHeight > 0 ? Math.min(1, (content.implicitHeight + 36 + 24 + _keyboard) / hostHeight) : 0.5

    function save() { model.save(pinField.text, confirmField.text) }

    SetPinModel {
        id: model
        onSaved: {
            sheet.close()
            if (sheet.messenger)
                Feedback.showNote(sheet.messenger, model.savedNote())
        }
    }

    onOpened: pinField.forceInputFocus()

    ColumnLayout {
        id: content
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.leftMargin: 24
        anchors.rightMargin: 24
        spacing: 16

        AppText {
            text: "الرقم السري"
            font: Theme.titleLarge
        }
        PinField {
            id: pinField
            Layout.fillWidth: true
            label: "الرقم السري"
        }
        PinField {
            id: confirmField
            Layout.fillWidth: true
            label: "تأكيد الرقم السري"
            errorText: model.errorText
            onAccepted: sheet.save()
        }
        RowLayout {
            Layout.fillWidth: true
            Layout.bottomMargin: 24 + sheet._keyboard
            Item { Layout.fillWidth: true }
            FilledButton {
                id: saveButton
                text: "حفظ"
                enabled: !model.saving
                onClicked: sheet.save()
            }
        }
    }
}
