pragma Singleton
import QtQuick
import Bervasto.Navigation

// showPaymentSheet(host, caseId, paymentId): the payment sheet over `host`'s window, for a new
// payment of the case (no paymentId) or the stored one; the promise settles when it closes.
QtObject {
    function showPaymentSheet(host, caseId, paymentId) {
        return Sheets.open(Qt.resolvedUrl("PaymentSheet.qml"), host,
                           { caseId: caseId, paymentId: paymentId || "" })
    }
}
