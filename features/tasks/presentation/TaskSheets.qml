pragma Singleton
import QtQuick
import Bervasto.Navigation

// showTaskSheet(host, { taskId, initialDue }): the task sheet over the window of `host`, for the
// stored task `taskId`, or for a new task (due on `initialDue`, a Date, when given). Its notes
// show on the page around `host`. Gives a promise that settles when the sheet has closed.
QtObject {
    function showTaskSheet(host, options) {
        const o = options || {}
        const properties = { recordId: o.taskId || "" }
        if (o.initialDue)
            properties.initialDue = o.initialDue
        if (o.noteHost !== undefined)
            properties.noteHost = o.noteHost
        return Sheets.open(Qt.resolvedUrl("TaskSheet.qml"), host, properties)
    }
}
