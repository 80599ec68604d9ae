pragma Singleton
import QtQuick

// askBackupPassword: the backup password dialog over the page of `context`, asking for the password
// twice when `confirming` (an export). The promise resolves with the typed text, untrimmed, or with
// null when the dialog was cancelled or dismissed.
QtObject {
    // Made by URL, so this singleton and the dialog do not depend on each other.
    property Component _dialog: Qt.createComponent(Qt.resolvedUrl("BackupPasswordDialog.qml"))
    // The dialog while it is open; null otherwise.
    property var current: null

    function askBackupPassword(context, confirming) {
        return new Promise(resolve => {
            const dialog = context && _dialog.status === Component.Ready
                    ? _dialog.createObject(context, { confirming: confirming === true })
                    : null
            if (!dialog) {
                resolve(null)
                return
            }
            let answer = null
            dialog.accepted.connect(() => answer = dialog.password)
            dialog.closed.connect(() => {
                if (current === dialog)
                    current = null
                resolve(answer)
                dialog.destroy()
            })
            current = dialog
            dialog.open()
        })
    }
}
