import QtQuick
import Bervasto.Ui

// The rows of a list inside a page that scrolls as a whole. In the page the list is as tall as all
// its rows, but its view covers only the part of it the page shows: rows are made for that part
// alone and recycled as the page scrolls, so a case of thousands of sessions opens as quickly as
// one of ten. Without a page around it, it shows every row. A row that takes the keyboard focus
// below or above the part shown scrolls the page, not the list.
Item {
    id: frame

    property alias model: view.model
    property alias delegate: view.delegate
    property alias spacing: view.spacing
    readonly property alias count: view.count
    readonly property alias view: view
    // The list's name for a screen reader (the section's title).
    property string accessibleName
    // The page that scrolls: the nearest Flickable around the list, unless given.
    property Flickable page: null

    property bool _placing: false
    // Where the view was last put: the part of the list (from its top) and the view's contentY.
    property real _top: -1
    property real _contentY: 0
    property var _watched: []

    // As a Repeater in a layout: no rows, no place and no spacing.
    visible: view.count > 0
    implicitHeight: view.count > 0 ? view.contentHeight : 0

    // Puts the view over the part of the list that the page shows.
    function _place() {
        if (_placing)
            return
        _placing = true
        const total = view.contentHeight
        let top = 0
        let height = total
        if (page) {
            const pageTop = frame.mapFromItem(page, 0, 0).y
            top = Math.max(0, Math.min(total, pageTop))
            height = Math.max(0, Math.min(total, pageTop + page.height) - top)
        }
        // Shrink first, move, then grow: never a moment over more rows than either part.
        view.height = Math.min(view.height, height)
        view.y = top
        // The view's origin and height are estimates from the rows made so far, and change as rows
        // of other heights come into view; at either end of the list its first or last row is made
        // and they are exact. In between, the view moves by as much as the page did, so that a
        // new estimate moves no row on screen (following the origin there would change the rows in
        // view, and with them the estimate, for ever).
        if (top <= 0)
            view.contentY = view.originY
        else if (top + height >= total || _top < 0)
            view.contentY = view.originY + top
        else if (top !== _top)
            view.contentY = _contentY + top - _top
        else
            view.contentY = _contentY
        view.height = height
        _top = top
        _contentY = view.contentY
        _placing = false
    }

    // The view moved by itself: a row that took the keyboard focus was brought into view. The page
    // scrolls by as much, and the view goes back over the part the page shows.
    function _followView() {
        if (_placing)
            return
        const moved = view.contentY - _contentY
        if (page && moved !== 0 && view.activeFocus) {
            const least = page.originY - page.topMargin
            const most = Math.max(least, page.originY + page.contentHeight + page.bottomMargin - page.height)
            page.contentY = Math.max(least, Math.min(most, page.contentY + moved))
            _contentY = view.contentY
        }
        _place()
    }

    // What moves the list in the page: the page's scrolling and size, and every item between the
    // two (a section above that grows moves this one down).
    function _watch() {
        _unwatch()
        if (!page)
            page = KeyNav.flickableOf(frame)
        if (!page) {
            _place()
            return
        }
        const watched = [page]
        page.contentYChanged.connect(_place)
        page.heightChanged.connect(_place)
        page.contentHeightChanged.connect(_place)
        for (let item = frame; item && item !== page.contentItem; item = item.parent) {
            item.yChanged.connect(_place)
            watched.push(item)
        }
        _watched = watched
        _place()
    }

    function _unwatch() {
        for (const item of _watched) {
            try {
                if (item === page) {
                    item.contentYChanged.disconnect(_place)
                    item.heightChanged.disconnect(_place)
                    item.contentHeightChanged.disconnect(_place)
                } else {
                    item.yChanged.disconnect(_place)
                }
            } catch (e) {
                // Gone already.
            }
        }
        _watched = []
    }

    Component.onCompleted: _watch()
    Component.onDestruction: _unwatch()
    onPageChanged: if (!_placing && _watched.length > 0 && _watched[0] !== page) _watch()

    ListView {
        id: view
        objectName: "pageListView"
        width: frame.width
        interactive: false
        // No current row: the view would keep it made wherever the page is.
        currentIndex: -1
        reuseItems: true
        // The part shown is made; scrolling makes the rows that come into view as they come.
        cacheBuffer: 0
        Accessible.role: Accessible.List
        Accessible.name: frame.accessibleName
        onContentYChanged: frame._followView()
        onOriginYChanged: frame._place()
        onContentHeightChanged: frame._place()
    }
}
