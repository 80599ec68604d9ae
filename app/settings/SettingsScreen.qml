import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Bervasto.Ui
import Bervasto.Navigation
import Bervasto.Lock
import Bervasto.Settings
import Bervasto.StoredSettings

// The settings at "/settings": the theme mode, the app lock, synchronisation, backup, help and the
// version, one section after the other. Everything shown comes from the providers behind the
// elements below; the screen keeps no state of its own.
ScreenPage {
    id: screen
    objectName: "settingsScreen"

    property alias themeSetting: themeSetting
    property alias pinSetting: pinSetting
    property alias syncSetting: syncSetting
    property alias versionSetting: versionSetting
    property alias backup: backup
    property alias removePinDialog: removePinDialog
    property alias list: list

    title: "الإعدادات"

    ThemeModeSetting { id: themeSetting }
    PinSetting {
        id: pinSetting
        onPinRemoved: Feedback.showNote(screen.notes, "تم إيقاف القفل")
        onRemoveRefused: removePinDialog.currentField.text = ""
        onRemoveEnded: removePinDialog.close()
        onRemoveFailed: Feedback.showNote(screen.notes, "تعذّر إيقاف الرقم السري، حاول مرة أخرى")
    }
    StoredSetting { id: syncSetting; key: "sync_enabled" }
    VersionSetting { id: versionSetting }
    BackupActions {
        id: backup
        onExportFinished: note => {
            if (note.length > 0)
                Feedback.showNote(screen.notes, note)
        }
        onImportFileChosen: file => {
            BackupPassword.askBackupPassword(screen).then(password => {
                if (password && password.length > 0)
                    backup.importBackup(file, password)
            })
        }
        onImportFinished: note => Feedback.showNote(screen.notes, note)
    }

    // The lock on: the PIN sheet; the switch follows once a PIN is stored and read again.
    function turnLockOn() {
        LockSheets.showSetPinSheet(screen, screen.notes)
    }
    function turnLockOff() {
        removePinDialog.open()
    }
    function exportBackup() {
        BackupPassword.askBackupPassword(screen, true).then(password => {
            if (password && password.length > 0)
                backup.exportBackup(password)
        })
    }
    function importBackup() {
        backup.chooseImportFile()
    }

    // The removal goes on only with the current PIN; the dialog stays open while it is wrong, and
    // closes on a failed store, whose note says so.
    AppDialog {
        id: removePinDialog
        objectName: "removePinDialog"
        property alias currentField: currentPinField
        title: "إيقاف القفل"
        text: "سيتم حذف الرقم السري وإيقاف قفل التطبيق."
        rejectText: "إلغاء"
        acceptText: "إيقاف"
        acceptFilled: true
        acceptCloses: false
        acceptEnabled: !pinSetting.removing
        onAboutToShow: {
            currentPinField.text = ""
            pinSetting.readLockout()
        }
        onOpened: currentPinField.forceInputFocus()
        onAcceptAsked: pinSetting.removePin(currentPinField.text)

        PinField {
            id: currentPinField
            objectName: "removePinCurrentField"
            Layout.fillWidth: true
            Layout.preferredWidth: 280
            label: "الرقم السري الحالي"
            errorText: pinSetting.currentErrorText
            onAccepted: removePinDialog.askAccept()
        }
    }

    component SectionHeading: AppText {
        Layout.fillWidth: true
        Layout.maximumWidth: Theme.readableWidth
        Layout.alignment: Qt.AlignHCenter
        Layout.leftMargin: 16
        Layout.rightMargin: 16
        Layout.topMargin: 16
        Layout.bottomMargin: 8
        font: Theme.labelLarge
        color: Theme.primary
        Accessible.role: Accessible.Heading
        Accessible.name: text
    }
    component SectionDivider: Rectangle {
        Layout.fillWidth: true
        Layout.topMargin: 8
        implicitHeight: 1
        color: Theme.outlineVariant
    }
    // A row with a switch at its end; the switch shows the stored value and a tap asks for the
    // change, the row's own click does the same.
    component SwitchRow: ListItem {
        id: row
        property bool on: false
        property alias toggle: toggle
        Layout.fillWidth: true
        Accessible.role: Accessible.CheckBox
        Accessible.checkable: true
        Accessible.checked: on
        trailing: AppSwitch {
            id: toggle
            checkable: false
            checked: row.on
            focusPolicy: Qt.NoFocus
            Accessible.name: row.headline
            onClicked: row.clicked()
        }
    }

    // A backup's progress at the end of its row, once it has run for a moment (a quick one shows
    // nothing): a bar where the share done is known, else the busy indicator. It lies over the
    // row rather than in its trailing slot, so the row is laid out as before while none shows.
    component WorkProgress: Item {
        id: progress
        property bool working: false
        property real value: -1
        property bool shown: false
        readonly property bool known: value >= 0
        readonly property alias bar: bar
        readonly property alias spinner: spinner
        visible: shown
        implicitWidth: shown ? (known ? bar.implicitWidth : spinner.implicitWidth) : 0
        implicitHeight: shown ? spinner.implicitHeight : 0
        onWorkingChanged: shown = false
        Timer {
            interval: 400
            running: progress.working && !progress.shown
            onTriggered: progress.shown = true
        }
        ProgressBar {
            id: bar
            anchors.verticalCenter: parent.verticalCenter
            implicitWidth: 96
            visible: progress.known
            from: 0
            to: 1
            value: Math.max(0, progress.value)
        }
        BusyIndicator {
            id: spinner
            anchors.centerIn: parent
            implicitWidth: 32
            implicitHeight: 32
            visible: !progress.known
            running: progress.shown && visible
        }
    }

    Flickable {
        id: list
        objectName: "settingsList"
        anchors.fill: parent
        clip: true
        contentWidth: width
        contentHeight: column.implicitHeight
        boundsBehavior: Flickable.StopAtBounds
        ScrollIndicator.vertical: ScrollIndicator {}

        ColumnLayout {
            id: column
            width: list.width
            spacing: 0

            SectionHeading { text: "المظهر" }
            SegmentedButton {
                id: themeControl
                objectName: "themeMode"
                Layout.fillWidth: true
                Layout.leftMargin: 16
                Layout.rightMargin: 16
                Layout.bottomMargin: 8
                model: [
                    { label: "النظام", icon: "brightness_auto" },
                    { label: "فاتح", icon: "light_mode" },
                    { label: "داكن", icon: "dark_mode" }
                ]
                currentIndex: themeSetting.hasValue ? themeSetting.value : 0
                onActivated: index => {
                    themeSetting.set(index)
                    currentIndex = Qt.binding(() => themeSetting.hasValue ? themeSetting.value : 0)
                }
            }
            SectionDivider {}

            SectionHeading { text: "الأمان" }
            SwitchRow {
                id: lockRow
                objectName: "lockSwitch"
                leadingIconName: "lock"
                headline: "قفل التطبيق"
                supportingText: "رقم سري عند فتح التطبيق"
                on: pinSetting.hasValue && !pinSetting.hasError && pinSetting.pinSet
                enabled: !pinSetting.removing
                onClicked: on ? screen.turnLockOff() : screen.turnLockOn()
            }
            ListItem {
                id: changePinRow
                objectName: "changePinRow"
                Layout.fillWidth: true
                visible: lockRow.on
                leadingIconName: "password"
                headline: "تغيير الرقم السري"
                onClicked: LockSheets.showSetPinSheet(screen, screen.notes)
            }
            SectionDivider {}

            SectionHeading { text: "المزامنة" }
            SwitchRow {
                id: syncRow
                objectName: "syncSwitch"
                leadingIconName: "sync"
                headline: "المزامنة بين الأجهزة"
                supportingText: "مزامنة تلقائية على نفس شبكة الواي فاي"
                on: syncSetting.hasValue && !syncSetting.hasError && syncSetting.value === true
                onClicked: syncSetting.set(!on)
            }
            ListItem {
                objectName: "devicesRow"
                Layout.fillWidth: true
                leadingIconName: "devices"
                headline: "الأجهزة"
                supportingText: "إقران الأجهزة وعرض حالة المزامنة"
                trailingIconName: mirrored ? "chevron_right" : "chevron_left"
                onClicked: Router.push("/devices")
            }
            SectionDivider {}

            SectionHeading { text: "النسخ الاحتياطي" }
            ListItem {
                id: exportRow
                objectName: "exportRow"
                Layout.fillWidth: true
                enabled: !backup.busy
                leadingIconName: "upload"
                headline: "تصدير نسخة احتياطية"
                supportingText: "ملف مشفّر بكلمة مرور"
                onClicked: screen.exportBackup()
                WorkProgress {
                    objectName: "exportProgress"
                    anchors.right: exportRow.right
                    anchors.rightMargin: exportRow.rightPadding
                    anchors.verticalCenter: exportRow.verticalCenter
                    working: backup.exporting
                    value: backup.progress
                }
            }
            ListItem {
                id: importRow
                objectName: "importRow"
                Layout.fillWidth: true
                enabled: !backup.busy
                leadingIconName: "download"
                headline: "استيراد نسخة"
                onClicked: screen.importBackup()
                WorkProgress {
                    objectName: "importProgress"
                    anchors.right: importRow.right
                    anchors.rightMargin: importRow.rightPadding
                    anchors.verticalCenter: importRow.verticalCenter
                    working: backup.importing
                    value: backup.progress
                }
            }
            SectionDivider {}

            SectionHeading { text: "المساعدة" }
            ListItem {
                objectName: "helpRow"
                Layout.fillWidth: true
                leadingIconName: "help"
                headline: "المساعدة والشرح"
                supportingText: "كيفية المزامنة والنسخ الاحتياطي وغيرها"
                trailingIconName: mirrored ? "chevron_right" : "chevron_left"
                onClicked: Router.push("/help")
            }
            SectionDivider {}

            SectionHeading { text: "عن البرنامج" }
            ListItem {
                objectName: "versionRow"
                Layout.fillWidth: true
                leadingIconName: "balance"
                headline: "Bervasto"
                supportingText: versionSetting.hasValue && !versionSetting.hasError ? versionSetting.subtitle : ""
                focusPolicy: Qt.NoFocus
                hoverEnabled: false
            }

            Item {
                Layout.fillWidth: true
                implicitHeight: 16
            }
        }
    }
}
