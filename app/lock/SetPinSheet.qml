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
    property alias currentField: currentField
    property alias pinField: pinField
    property alias confirmField: confirmField
    property alias saveButton: saveButton

    // Qt.inputMethod is declared as a plain QObject; it is the QInputMethod.
    readonly property real _keyboard: Qt.inputMethod.visible // qmllint disable type
        ? Qt.inputMethod.keyboardRectangle.height : 0

    maxFraction: 1.0
    minFraction: 0.2
    initialFraction: hostHeight > 0 ? Math.min(1, (content.implicitHeight + 36 + 24 + _keyboard) / hostHeight) : 0.5

    // The current PIN's field may show after the sheet has opened: the sheet grows to keep "حفظ"
    // in view.
    onInitialFractionChanged: {
        if (visible && !dragging && fraction < initialFraction)
            fraction = Math.min(maxFraction, initialFraction)
    }

    function save() { model.save(currentField.text, pinField.text, confirmField.text) }
    function focusFirst() {
        if (model.currentNeeded)
            currentField.forceInputFocus()
        else
            pinField.forceInputFocus()
    }

    SetPinModel {
        id: model
        onClearCurrent: currentField.text = ""
        // Known after the sheet may have opened: the current PIN comes first.
        onCurrentNeededChanged: if (sheet.opened && currentNeeded && pinField.text.length === 0) currentField.forceInputFocus()
        onSaved: {
            sheet.close()
            if (sheet.messenger)
                Feedback.showNote(sheet.messenger, model.savedNote())
        }
    }

    onOpened: focusFirst()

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
            id: currentField
            Layout.fillWidth: true
            visible: model.currentNeeded
            label: "الرقم السري الحالي"
            errorText: model.currentErrorText
            onAccepted: pinField.forceInputFocus()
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
