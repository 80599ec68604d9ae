import QtQuick
import Bervasto.Ui

// A PIN field: every character shown as "•", only the digits 0 to 9 (anything else typed or pasted
// is dropped, and the digits around it keep their order), the numeric keyboard.
FilledTextField {
    id: field

    echoMode: TextInput.Password
    inputMethodHints: Qt.ImhDigitsOnly | Qt.ImhSensitiveData | Qt.ImhNoPredictiveText
    input.passwordCharacter: "•"
    input.passwordMaskDelay: 0

    Connections {
        target: field.input
        function onTextChanged() { field._dropNonDigits() }
    }

    function _dropNonDigits() {
        const typed = input.text
        if (/^[0-9]*$/.test(typed))
            return
        const cursor = input.cursorPosition
        const kept = typed.slice(0, cursor).replace(/[^0-9]/g, "").length
        input.text = typed.replace(/[^0-9]/g, "")
        input.cursorPosition = kept
    }
}
