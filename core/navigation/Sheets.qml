pragma Singleton
import QtQuick

// Opens a sheet over the window of `host` from anywhere: open(sheet, host, properties) makes the
// sheet (a Component, or the URL of one) with those properties and the note host of the page
// around `host` (its nearest item with `notes`) as `noteHost`, unless `properties.noteHost` names
// one, and gives a promise that settles when the sheet has closed; the sheet is then destroyed. A
// sheet that `opensLoaded` shows once its editor has loaded the record, and not at all when the
// record cannot be read or no longer exists. `current` is the sheet made last, until it closes.
QtObject {
    id: sheets

    property QtObject current: null
    property var _components: ({})

    function noteHostOf(item) {
        for (let node = item; node; node = node.parent) {
            if (node.notes && typeof node.notes.clearNotes === "function")
                return node.notes
        }
        return null
    }

    function _component(sheet) {
        if (!sheet || typeof sheet.createObject === "function")
            return sheet
        const key = String(sheet)
        if (!sheets._components[key])
            sheets._components[key] = Qt.createComponent(sheet)
        return sheets._components[key]
    }

    function open(sheetOrUrl, host, properties) {
        return new Promise(resolve => {
            const component = sheets._component(sheetOrUrl)
            const props = Object.assign({}, properties || {})
            if (props.noteHost === undefined)
                props.noteHost = sheets.noteHostOf(host)
            const sheet = component && component.status === Component.Ready ? component.createObject(host, props) : null
            if (!sheet) {
                resolve()
                return
            }
            let settled = false
            const finish = () => {
                if (settled)
                    return
                settled = true
                if (sheets.current === sheet)
                    sheets.current = null
                resolve()
                // Later: the sheet may be closing because its page is being destroyed.
                Qt.callLater(() => {
                    if (sheet && typeof sheet.destroy === "function")
                        sheet.destroy()
                })
            }
            sheet.closed.connect(finish)
            sheets.current = sheet
            if (sheet.opensLoaded !== true) {
                sheet.open()
                return
            }
            const editor = sheet.editor
            const openIfReady = () => {
                if (settled || sheet.opened || sheet.visible)
                    return
                if (editor.loadError.length > 0 || (editor.loaded && editor.isNew && editor.recordId.length > 0)) {
                    finish()
                } else if (editor.loaded) {
                    sheet.open()
                }
            }
            editor.stateChanged.connect(openIfReady)
            openIfReady()
        })
    }
}
