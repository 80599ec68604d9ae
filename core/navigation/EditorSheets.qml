pragma Singleton
import QtQuick

// show(url, host, properties): makes the editor sheet at `url` over `host` with `properties`,
// opens it once its editor has loaded the record and gives a promise that settles when the sheet
// has closed (with nothing). A record that cannot be read, or no longer exists, opens no sheet.
QtObject {
    property var _components: ({})

    function show(url, host, properties) {
        const key = String(url)
        let component = _components[key]
        if (!component) {
            component = Qt.createComponent(url)
            _components[key] = component
        }
        return new Promise(resolve => {
            const sheet = component.status === Component.Ready ? component.createObject(host, properties || {}) : null
            if (!sheet) {
                console.error(component.errorString())
                resolve(undefined)
                return
            }
            const editor = sheet.editor
            let settled = false
            const finish = () => {
                if (settled)
                    return
                settled = true
                resolve(undefined)
                // Gone already when its host was destroyed while it was open.
                try {
                    sheet.destroy()
                } catch (e) {
                }
            }
            sheet.closed.connect(finish)
            const openIfReady = () => {
                if (settled || sheet.opened || sheet.visible)
                    return
                if (editor.loadError.length > 0 || (editor.loaded && editor.isNew && editor.recordId.length > 0)) {
                    if (editor.loadError.length > 0)
                        console.warn(editor.loadError)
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
