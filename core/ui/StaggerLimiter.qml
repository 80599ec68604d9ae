import QtQuick

// Limits the row entrance animation to the rows a list builds with its first frame: it is open
// until the first frame in which its list has rows, and rows built later appear in place at once.
Item {
    id: limiter

    // The list whose first rows animate; by default the item the limiter sits in.
    property Item list: parent
    property bool open: true

    visible: false

    Connections {
        target: limiter.Window.window
        enabled: limiter.open
        function onAfterAnimating() {
            const count = limiter.list ? limiter.list.count : undefined
            if (count === undefined || count > 0)
                limiter.open = false
        }
    }
}
