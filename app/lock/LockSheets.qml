pragma Singleton
import QtQuick

QtObject {
    // Made by URL, so this singleton and the sheet (which imports the module) do not depend on
    // each other.
    property Component _setPinSheet: Qt.createComponent(Qt.resolvedUrl("SetPinSheet.qml"))

    // Opens the PIN sheet over the window of `context` (an item of the calling screen); the note
    // after saving goes to `messenger` (a NoteHost). The promise resolves, without a value, when
    // the sheet has closed.
    function showSetPinSheet(context, messenger) {
        return new Promise(resolve => {
            const window = context ? context.Window.window : null
            const sheet = window && _setPinSheet.status === Component.Ready
                    ? _setPinSheet.createObject(window.contentItem, {
                                                    parent: window.contentItem,
                                                    messenger: messenger || null
                                                })
                    : null
            if (!sheet) {
                resolve()
                return
            }
            sheet.closed.connect(() => {
                resolve()
                // Closed because its window is going: it goes with it.
                if (sheet.parent)
                    sheet.destroy()
            })
            sheet.open()
        })
    }
}
