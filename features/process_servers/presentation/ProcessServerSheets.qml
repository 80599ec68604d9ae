pragma Singleton
import QtQuick
import Bervasto.Navigation

// showProcessServerSheet(host, { serverId }): the process server sheet over the window of `host`,
// for the stored entry `serverId` or a new one. Its notes show on the page around `host`. Gives a
// promise that settles when the sheet has closed.
QtObject {
    function showProcessServerSheet(host, options) {
        const o = options || {}
        const properties = { recordId: o.serverId || "" }
        if (o.noteHost !== undefined)
            properties.noteHost = o.noteHost
        return Sheets.open(Qt.resolvedUrl("ProcessServerSheet.qml"), host, properties)
    }
}
