pragma Singleton
import QtQuick

// Keyboard use shared by the components: the item that takes the focus by Tab is scrolled into
// view, and in a list Tab moves from row to row in the list's order (a list makes its rows as they
// scroll into view, so the window's own order of items would skip or mix them).
QtObject {
    // The nearest Flickable around `item`, or null.
    function flickableOf(item) {
        for (let p = item ? item.parent : null; p; p = p.parent) {
            if (p.contentItem !== undefined && p.contentY !== undefined && p.flick !== undefined)
                return p
        }
        return null
    }

    // Scrolls the Flickables around `item` so that it shows whole, when it can.
    function ensureVisible(item) {
        const flick = flickableOf(item)
        if (!flick || !flick.interactive && flick.contentHeight <= flick.height)
            return
        const row = flick.positionViewAtIndex !== undefined ? listRowOf(item) : null
        if (row && row.view === flick) {
            // A list knows its rows' places better than their estimate.
            flick.positionViewAtIndex(row.index, ListView.Contain)
            ensureVisible(flick)
            return
        }
        const top = item.mapToItem(flick.contentItem, 0, 0).y
        const bottom = top + item.height
        const viewTop = flick.contentY
        const viewBottom = flick.contentY + flick.height
        let y = viewTop
        if (bottom > viewBottom)
            y = bottom - flick.height + 8
        if (top < y)
            y = top - 8
        const min = flick.originY - flick.topMargin
        const max = Math.max(min, flick.originY + flick.contentHeight + flick.bottomMargin - flick.height)
        flick.contentY = Math.max(min, Math.min(max, y))
        ensureVisible(flick)
    }

    // Enter on a button: what a click does, a checkable one toggling first.
    function press(button) {
        if (button.checkable) {
            button.toggle()
            button.toggled()
        }
        button.clicked()
    }

    // The visible button under `root` named `name` (its text or its tooltip), or null.
    function findButton(root, name) {
        if (!root || !root.visible)
            return null
        if ((root.text === name || root.toolTip === name) && root.clicked !== undefined)
            return root
        for (let i = 0; i < root.children.length; ++i) {
            const found = findButton(root.children[i], name)
            if (found)
                return found
        }
        return null
    }

    // The row of a ListView that holds `item`: { view, index } or null.
    function listRowOf(item) {
        for (let child = item; child && child.parent; child = child.parent) {
            const content = child.parent
            const view = content.parent
            if (view && view.contentItem === content && view.itemAtIndex !== undefined
                    && view.indexAt !== undefined) {
                const p = child.mapToItem(content, child.width / 2, child.height / 2)
                const index = view.indexAt(p.x, p.y)
                return index >= 0 ? { view: view, index: index } : null
            }
        }
        return null
    }

    // The first item under `root` (itself included) that takes the focus by Tab.
    function firstTabStop(root) {
        if (!root || !root.visible || !root.enabled)
            return null
        if (root.activeFocusOnTab)
            return root
        for (let i = 0; i < root.children.length; ++i) {
            const found = firstTabStop(root.children[i])
            if (found)
                return found
        }
        return null
    }

    // Tab (forward) or Backtab from a list row's control: the next or previous row's, made and
    // scrolled into view. False past either end, where the window's own order takes over.
    function tabInList(item, forward) {
        const row = listRowOf(item)
        if (!row)
            return false
        const next = row.index + (forward ? 1 : -1)
        if (next < 0 || next >= row.view.count)
            return false
        row.view.positionViewAtIndex(next, ListView.Contain)
        const target = firstTabStop(row.view.itemAtIndex(next))
        if (!target)
            return false
        target.forceActiveFocus(forward ? Qt.TabFocusReason : Qt.BacktabFocusReason)
        return true
    }
}
