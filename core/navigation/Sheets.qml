pragma Singleton
import QtQuick

// Opens a sheet over the window of `host` from anywhere: open(component, host, properties) makes
// the sheet with those properties and the note host of the page around `host` (its nearest item
// with `notes`) as `noteHost`, unless `properties.noteHost` names one, and gives a promise that
// settles when the sheet has closed; the sheet is then destroyed. `current` is the sheet open last,
// until it closes.
QtObject {
    property QtObject current: null

    function noteHostOf(item) {
        for (let node = item; node; node = node.parent) {
            if (node.notes && typeof node.notes.clearNotes === "function")
                return node.notes
        }
        return null
    }

    function open(component, host, properties) {
        return new Promise(resolve => {
            const props = Object.assign({}, properties || {})
            if (props.noteHost === undefined)
                props.noteHost = noteHostOf(host)
            const sheet = component ? component.createObject(host, props) : null
            if (!sheet) {
                if (component)
                    console.error(component.errorString())
                resolve()
                return
            }
            sheet.closed.connect(() => {
                if (current === sheet)
                    current = null
                resolve()
                // Later: the sheet may be closing because its page is being destroyed.
                Qt.callLater(() => {
                    if (sheet && typeof sheet.destroy === "function")
                        sheet.destroy()
                })
            })
            current = sheet
            sheet.open()
        })
    }
}
