import QtQuick
import QtQuick.Layouts
import Bervasto.Ui

// The backup password: no confirmation, no rule on length or characters.
AppDialog {
    id: dialog
    objectName: "backupPasswordDialog"

    readonly property string password: field.text
    property alias field: field

    title: "كلمة مرور النسخة"
    acceptText: "متابعة"
    rejectText: "إلغاء"

    onOpened: field.forceInputFocus()

    FilledTextField {
        id: field
        Layout.fillWidth: true
        Layout.preferredWidth: 280
        label: "كلمة المرور"
        echoMode: TextInput.Password
        input.passwordCharacter: "•"
        onAccepted: dialog.accept()
    }
}
