pragma Singleton
import QtQuick

// pickCase(host): opens the case picker over `host`'s window and gives a promise of the chosen
// case's id, or of null when the sheet is closed without a choice.
QtObject {
    property Component _sheet: null

    function pickCase(host) {
        if (!_sheet)
            _sheet = Qt.createComponent(Qt.resolvedUrl("CasePicker.qml"))
        return new Promise(resolve => {
            const sheet = _sheet.createObject(host)
            if (!sheet) {
                resolve(null)
                return
            }
            let result = null
            sheet.chosen.connect(caseId => {
                result = caseId
                sheet.close()
            })
            sheet.closed.connect(() => {
                resolve(result)
                // When the host page goes while the sheet is open, the sheet closes on its way out
                // with it: it is being deleted already and offers nothing to call.
                if (typeof sheet.destroy === "function")
                    sheet.destroy()
            })
            sheet.open()
        })
    }
}
