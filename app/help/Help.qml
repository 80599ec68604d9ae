pragma Singleton
import QtQuick

// Opens the help sheet of a topic (from HelpTopics) over a page.
QtObject {
    // Loaded by URL when first needed: a singleton that names its module's types directly makes
    // an import cycle.
    property Component _sheetComponent: null

    // Opens the sheet of `topic` over the page that `context` belongs to and returns it; `onClosed`
    // runs once it has closed, and the sheet then goes. Opens nothing and returns null without a
    // topic (an unknown id) or a page.
    function showHelpSheet(context, topic, onClosed) {
        if (!context || !topic)
            return null
        if (!_sheetComponent)
            _sheetComponent = Qt.createComponent(Qt.resolvedUrl("HelpSheet.qml"))
        const sheet = _sheetComponent.createObject(context, {
            topic: topic,
            whenClosed: onClosed || null,
            destroyWhenClosed: true
        })
        if (!sheet)
            return null
        sheet.open()
        return sheet
    }
}
