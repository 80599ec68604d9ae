pragma ComponentBehavior: Bound
import QtQuick
import Bervasto.Ui

// A list row with its entrance animation: it fades in while sliding up from 24 px below its place,
// over 250 ms with an ease curve, starting position × 41 ms after the row is built. With a `limiter`,
// only the rows built while the limiter is open animate; a row without one always animates. On a
// wide window the row's content keeps the readable width, centred.
Item {
    id: row

    // The row's position in its list, from 0.
    property int position: 0
    property StaggerLimiter limiter: null
    default property alias content: holder.data
    readonly property int startDelay: position * 41
    readonly property bool animates: _animates
    readonly property bool running: _entrance !== null && _entrance.running

    property bool _animates: false
    // Made only for a row that animates: most rows of a long list are built after its first frame.
    property SequentialAnimation _entrance: null

    implicitWidth: holder.childrenRect.width
    implicitHeight: holder.childrenRect.height

    Item {
        id: holder
        objectName: "rowHolder"
        width: Math.min(row.width, Theme.readableWidth)
        x: (row.width - width) / 2
        height: row.height
        transform: Translate { id: shift }
    }

    Component {
        id: entranceComponent
        SequentialAnimation {
            PauseAnimation { duration: row.startDelay }
            ParallelAnimation {
                NumberAnimation {
                    target: holder; property: "opacity"; to: 1; duration: 250
                    easing.type: Easing.BezierSpline; easing.bezierCurve: [0.25, 0.1, 0.25, 1.0, 1.0, 1.0]
                }
                NumberAnimation {
                    target: shift; property: "y"; to: 0; duration: 250
                    easing.type: Easing.BezierSpline; easing.bezierCurve: [0.25, 0.1, 0.25, 1.0, 1.0, 1.0]
                }
            }
        }
    }

    Component.onCompleted: {
        _animates = limiter === null || limiter.open
        if (_animates) {
            holder.opacity = 0
            shift.y = 24
            _entrance = entranceComponent.createObject(row) as SequentialAnimation
            _entrance.start()
        }
    }
}
