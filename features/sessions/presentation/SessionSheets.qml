pragma Singleton
import QtQuick
import Bervasto.Navigation

// showSessionSheet(host, caseId, sessionId): the session sheet over `host`'s window, for a new
// session of the case (no sessionId) or for the stored one; the promise settles when it closes.
QtObject {
    function showSessionSheet(host, caseId, sessionId) {
        return Sheets.open(Qt.resolvedUrl("SessionSheet.qml"), host,
                           { caseId: caseId, sessionId: sessionId || "" })
    }
}
