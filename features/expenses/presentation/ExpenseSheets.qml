pragma Singleton
import QtQuick
import Bervasto.Navigation

// showExpenseSheet(host, caseId, expenseId): the expense sheet over `host`'s window, for a new
// expense of the case (no expenseId) or the stored one; the promise settles when it closes.
QtObject {
    function showExpenseSheet(host, caseId, expenseId) {
        return Sheets.open(Qt.resolvedUrl("ExpenseSheet.qml"), host,
                           { caseId: caseId, expenseId: expenseId || "" })
    }
}
