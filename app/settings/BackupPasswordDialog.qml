import QtQuick
import QtQuick.Layouts
import Bervasto.Ui

// The backup password: no rule on length or characters. An export asks for it twice
// (`confirming`), so that one typo cannot leave the office with a backup nobody can open; an
// import asks once.
AppDialog {
    id: dialog
    objectName: "backupPasswordDialog"

    property bool confirming: false
    readonly property string password: field.text
    property alias field: field
    property alias confirmField: confirmField

    title: "كلمة مرور النسخة"
    acceptText: "متابعة"
    rejectText: "إلغاء"
    acceptEnabled: !confirming || confirmField.text === field.text

    onOpened: field.forceInputFocus()

    FilledTextField {
        id: field
        Layout.fillWidth: true
        Layout.preferredWidth: 280
        label: "كلمة المرور"
        echoMode: TextInput.Password
        input.passwordCharacter: "•"
        onAccepted: {
            if (dialog.confirming)
                confirmField.forceInputFocus()
            else
                dialog.accept()
        }
    }

    FilledTextField {
        id: confirmField
        objectName: "backupPasswordConfirmField"
        visible: dialog.confirming
        Layout.fillWidth: true
        Layout.preferredWidth: 280
        label: "تأكيد كلمة المرور"
        // Why "متابعة" stays disabled, once a confirmation has been typed.
        errorText: dialog.confirming && text.length > 0 && text !== field.text ? "كلمتا المرور غير متطابقتين" : ""
        echoMode: TextInput.Password
        input.passwordCharacter: "•"
        onAccepted: {
            if (dialog.acceptEnabled)
                dialog.accept()
        }
    }
}
