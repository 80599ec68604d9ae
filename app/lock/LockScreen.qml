import QtQuick
import QtQuick.Layouts
import Bervasto.Ui
import Bervasto.Lock

// The lock screen: the PIN, and Windows Hello where it is available. The gate makes a new one for
// every showing, so each showing has its own automatic Windows Hello prompt.
Rectangle {
    id: screen

    property alias model: model
    property alias pinField: pinField
    property alias unlockButton: unlockButton
    property alias biometricButton: biometricButton

    color: Theme.surface

    function focusPin() { pinField.forceInputFocus() }
    function submit() { model.submit(pinField.text) }

    LockScreenModel {
        id: model
        window: screen.Window.window
        onClearField: pinField.text = ""
    }

    ColumnLayout {
        anchors.centerIn: parent
        width: Math.min(360, screen.width - 48)
        spacing: 12

        Icon {
            Layout.alignment: Qt.AlignHCenter
            name: "lock"
            size: 56
            color: Theme.primary
        }
        AppText {
            Layout.alignment: Qt.AlignHCenter
            objectName: "lockTitle"
            text: "Bervasto"
            font: Theme.titleLarge
        }
        AppText {
            Layout.fillWidth: true
            Layout.bottomMargin: 12
            text: "أدخل الرقم السري للمتابعة"
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            font: Theme.bodyLarge
            color: Theme.onSurfaceVariant
        }
        PinField {
            id: pinField
            Layout.fillWidth: true
            label: "الرقم السري"
            accessibleDescription: "أدخل الرقم السري للمتابعة"
            errorText: model.errorText
            textAlignment: TextInput.AlignHCenter
            onAccepted: screen.submit()
        }
        FilledButton {
            id: unlockButton
            Layout.fillWidth: true
            Layout.topMargin: 4
            text: "فتح"
            onClicked: screen.submit()
        }
        TextButton {
            id: biometricButton
            Layout.alignment: Qt.AlignHCenter
            visible: model.biometricAvailable
            iconName: "fingerprint"
            text: "استخدام البصمة"
            onClicked: model.biometric()
        }
    }

    Component.onCompleted: focusPin()
}
