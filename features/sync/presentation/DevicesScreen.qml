pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Bervasto.Ui
import Bervasto.Navigation
import Bervasto.Sync
import Bervasto.StoredSettings

// The devices screen at "/devices": this device's name, the pairing code, the paired devices with
// whether each is connected, the unpaired devices on the network, and forgetting a device. While
// synchronisation is off it shows only the way to switch it on.
ScreenPage {
    id: screen

    title: "الأجهزة"

    readonly property bool syncOn: syncEnabled.hasValue && syncEnabled.value === true
    readonly property alias renameDialog: renameDialog
    readonly property alias codeDialog: codeDialog
    readonly property alias codeEntryDialog: codeEntry
    readonly property alias forgetDialog: forgetDialog

    StoredSetting { id: syncEnabled; key: "sync_enabled" }
    StoredSetting { id: deviceName; key: "sync_device_name" }
    PairedDevicesList { id: paired }
    NetworkPeersList { id: networkPeers }
    DevicesActions {
        id: actions
        onPairFinished: (ok) => Feedback.showNote(screen.notes, ok ? "تم الاقتران" : "فشل الاقتران — تحقق من الرمز")
        onCodeWithdrawn: (code) => {
            if (code === codeDialog.code)
                codeDialog.withdrawn = true
        }
    }

    // The help sheet lives with the shell; made at run time, so this module does not import it.
    function openHelp() {
        try {
            const opener = Qt.createQmlObject(
                "import QtQuick\nimport Bervasto.Shell\nQtObject {\n"
                + "function open(page) { return Help.showHelpSheet(page, HelpTopics.helpTopicById(\"sync\")) }\n}",
                screen, "DevicesHelp")
            opener.open(screen)
            opener.destroy()
        } catch (e) {
            // No help module: nothing opens.
        }
    }

    appBar.actions: IconButton {
        objectName: "devicesHelp"
        iconName: "help"
        toolTip: "كيف تعمل المزامنة"
        onClicked: screen.openHelp()
    }

    // Synchronisation off (or its setting still loading).
    ColumnLayout {
        objectName: "syncOff"
        visible: !screen.syncOn
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 420)
        spacing: 16

        Icon {
            Layout.alignment: Qt.AlignHCenter
            name: "sync_disabled"
            size: 72
            color: Theme.outline
        }
        AppText {
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            text: "المزامنة متوقفة"
            font.family: Theme.titleMedium.family
            font.pixelSize: Theme.titleMedium.pixelSize
            font.bold: true
        }
        AppText {
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: "فعّل المزامنة لربط هذا الجهاز بأجهزتك الأخرى على نفس الشبكة."
        }
        AppButton {
            objectName: "syncOn"
            Layout.alignment: Qt.AlignHCenter
            variant: "filled"
            iconName: "sync"
            text: "تشغيل المزامنة"
            onClicked: syncEnabled.set(true)
        }
    }

    Flickable {
        id: body
        objectName: "devicesBody"
        visible: screen.syncOn
        anchors.fill: parent
        clip: true
        contentWidth: width
        contentHeight: column.implicitHeight + 16
        boundsBehavior: Flickable.StopAtBounds
        ScrollIndicator.vertical: ScrollIndicator {}

        ColumnLayout {
            id: column
            // One centred column of the readable width on a wide window.
            width: Math.min(body.width, Theme.readableWidth)
            x: (body.width - width) / 2
            spacing: 0

            SectionHeader { title: "هذا الجهاز" }

            ListItem {
                objectName: "thisDevice"
                Layout.fillWidth: true
                leadingIconName: "smartphone"
                headline: deviceName.hasValue ? deviceName.value : ""
                supportingText: "الاسم الذي تراه الأجهزة الأخرى"
                trailing: IconButton {
                    objectName: "renameDevice"
                    iconName: "edit"
                    toolTip: "إعادة تسمية"
                    onClicked: renameDialog.ask(deviceName.hasValue ? deviceName.value : "")
                }
            }

            AppButton {
                objectName: "showCode"
                Layout.leftMargin: 16
                Layout.rightMargin: 16
                Layout.topMargin: 8
                Layout.bottomMargin: 8
                variant: "tonal"
                iconName: "qr_code"
                text: "إظهار رمز الاقتران"
                onClicked: codeDialog.show(actions.showPairingCode())
            }

            Rectangle {
                Layout.fillWidth: true
                implicitHeight: 1
                color: Theme.outlineVariant
            }
            SectionHeader { title: "الأجهزة المقترنة" }

            AppText {
                objectName: "noPaired"
                visible: paired.count === 0
                Layout.fillWidth: true
                Layout.leftMargin: 16
                Layout.rightMargin: 16
                Layout.bottomMargin: 8
                text: "لا توجد أجهزة مقترنة بعد."
                color: Theme.onSurfaceVariant
            }

            Repeater {
                model: paired
                delegate: ListItem {
                    id: tile
                    required property string deviceId
                    required property string name
                    required property string title
                    required property bool connected
                    objectName: "pairedTile"
                    Layout.fillWidth: true
                    leadingIconName: connected ? "sync" : "sync_disabled"
                    leadingIconColor: connected ? Theme.primary : Theme.outline
                    headline: title
                    supportingText: connected ? "جارٍ المزامنة معه" : "غير متصل"
                    supportingTextColor: connected ? Theme.primary : Theme.onSurfaceVariant
                    trailing: IconButton {
                        objectName: "forgetDevice"
                        iconName: "delete"
                        toolTip: "نسيان"
                        onClicked: forgetDialog.ask(tile.deviceId, tile.name)
                    }
                }
            }

            Rectangle {
                visible: networkPeers.count > 0
                Layout.fillWidth: true
                Layout.topMargin: 8
                implicitHeight: 1
                color: Theme.outlineVariant
            }
            SectionHeader {
                visible: networkPeers.count > 0
                title: "أجهزة على الشبكة"
            }
            Repeater {
                model: networkPeers
                delegate: ListItem {
                    id: peerRow
                    required property string deviceId
                    required property string name
                    required property string title
                    required property string address
                    objectName: "networkPeer"
                    Layout.fillWidth: true
                    leadingIconName: "lan"
                    headline: title
                    trailing: AppButton {
                        objectName: "pairPeer"
                        variant: "text"
                        text: "إقران"
                        onClicked: codeEntry.ask({ deviceId: peerRow.deviceId, name: peerRow.name,
                                                   title: peerRow.title, address: peerRow.address })
                    }
                }
            }
        }
    }

    component SectionHeader: AppText {
        property string title
        Layout.fillWidth: true
        Layout.leftMargin: 16
        Layout.rightMargin: 16
        Layout.topMargin: 16
        Layout.bottomMargin: 8
        text: title
        font: Theme.titleSmall
        color: Theme.primary
    }

    AppDialog {
        id: renameDialog
        objectName: "renameDialog"
        title: "اسم الجهاز"
        acceptText: "حفظ"
        rejectText: "إلغاء"

        function ask(current) {
            nameField.text = current
            open()
        }
        onOpened: nameField.forceInputFocus()
        onAccepted: {
            const name = nameField.text
            if (name.trim().length > 0 && screen.visible)
                deviceName.set(name)
        }

        FilledTextField {
            id: nameField
            objectName: "deviceNameField"
            Layout.fillWidth: true
            label: "الاسم"
        }
    }

    AppDialog {
        id: codeDialog
        objectName: "codeDialog"
        title: "رمز الاقتران"
        acceptText: "تم"
        rejectText: ""
        property string code: ""
        // Wrong codes tried against it withdrew it: it no longer pairs, so it is not shown.
        property bool withdrawn: false

        function show(newCode) {
            code = newCode
            withdrawn = false
            open()
        }
        // However it closes, the code stops pairing.
        onClosed: {
            actions.clearPairingCode()
            actions.refreshPaired()
        }

        Text {
            objectName: "pairingCode"
            visible: !codeDialog.withdrawn
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            textFormat: Text.PlainText
            text: actions.spaced(codeDialog.code)
            font.family: Theme.displaySmall.family
            font.pixelSize: Theme.displaySmall.pixelSize
            font.bold: true
            font.letterSpacing: 4
            color: Theme.onSurface
            LayoutMirroring.enabled: false
            // Read out by screen readers too: the other device needs it typed in.
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        AppText {
            visible: !codeDialog.withdrawn
            Layout.fillWidth: true
            Layout.topMargin: 12
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: "أدخل هذا الرمز في الجهاز الآخر لإتمام الاقتران."
        }
        AppText {
            objectName: "codeWithdrawn"
            visible: codeDialog.withdrawn
            // Spoken as it replaces the code.
            Accessible.role: Accessible.Notification
            Accessible.name: text
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: "لم يعد هذا الرمز صالحًا بعد محاولات خاطئة. اعرض رمزًا جديدًا لإتمام الاقتران."
        }
        AppButton {
            objectName: "newCode"
            visible: codeDialog.withdrawn
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 12
            variant: "tonal"
            iconName: "qr_code"
            text: "رمز جديد"
            onClicked: codeDialog.show(actions.showPairingCode())
        }
    }

    AppDialog {
        id: codeEntry
        objectName: "codeEntryDialog"
        property var peer: null
        title: "اقتران مع " + (peer ? peer.title : "")
        acceptText: "اقتران"
        rejectText: "إلغاء"

        function ask(target) {
            peer = target
            codeField.text = ""
            open()
        }
        onOpened: codeField.forceInputFocus()
        onAccepted: {
            const code = codeField.text
            if (code.length === 6 && screen.visible && peer)
                actions.pair(code, peer.deviceId, peer.name, peer.address)
        }

        FilledTextField {
            id: codeField
            objectName: "codeField"
            Layout.fillWidth: true
            label: "الرمز المعروض على الجهاز الآخر"
            inputMethodHints: Qt.ImhDigitsOnly
            maximumLength: 6
            validator: RegularExpressionValidator { regularExpression: /[0-9]{0,6}/ }
        }
    }

    AppDialog {
        id: forgetDialog
        objectName: "forgetDialog"
        property string deviceId: ""
        title: "نسيان الجهاز"
        acceptText: "نسيان"
        rejectText: "إلغاء"
        destructive: true

        function ask(id, name) {
            deviceId = id
            text = "سيتوقف التزامن مع \"" + name + "\". يمكنك إقرانه مرة أخرى لاحقًا."
            open()
        }
        onAccepted: actions.forget(deviceId)
    }
}
