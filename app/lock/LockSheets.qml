pragma Singleton
import QtQuick
import Bervasto.Lock

QtObject {
    property Component _setPinSheet: Component { SetPinSheet {} }

    // Opens the PIN sheet over the window of `context` (an item of the calling screen); the note
    // after saving goes to `messenger` (a NoteHost). The promise resolves, without a value, when
    // the sheet has closed.
    function showSetPinSheet(context, messenger) {
        return new Promise(resolve => {
            const window = context ? context.Window.window : null
            const sheet = window ? _setPinSheet.createObject(window.contentItem, {
                parent: window.contentItem,
                messenger: messenger || null
            }) : null
            if (!sheet) {
                resolve()
                return
            }
            sheet.closed.connect(() => {
                sheet.destroy()
                resolve()
            })
            sheet.open()
        })
    }
}
