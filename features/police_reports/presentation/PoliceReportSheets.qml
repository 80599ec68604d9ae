pragma Singleton
import QtQuick
import Bervasto.Navigation

// showPoliceReportSheet(host, { reportId }): the report sheet over the window of `host`, for the
// stored report `reportId` or a new one. Its notes show on the page around `host`. Gives a
// promise that settles when the sheet has closed.
QtObject {
    function showPoliceReportSheet(host, options) {
        const o = options || {}
        const properties = { recordId: o.reportId || "" }
        if (o.noteHost !== undefined)
            properties.noteHost = o.noteHost
        return Sheets.open(Qt.resolvedUrl("PoliceReportSheet.qml"), host, properties)
    }
}
