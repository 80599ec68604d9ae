import QtQuick

// Limits the row entrance animation to the rows a list builds with its first frame: it is open
// until the first frame in which its list has rows, and rows built later appear in place at once.
Item {
    id: limiter

    // The list view whose first rows animate; by default the item the limiter sits in. Over anything
    // but a list view it closes with the first frame.
    property Item list: parent
    property bool open: true

    visible: false

    Connections {
        target: limiter.Window.window
        enabled: limiter.open
        function onAfterAnimating() {
            const view = limiter.list as ListView
            const count = view ? view.count : undefined
            if (count === undefined || count > 0)
                limiter.open = false
        }
    }
}
