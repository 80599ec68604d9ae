pragma Singleton
import QtQuick

// Right to left for a whole window: the mirroring goes on the window's root item, which also holds
// the overlay, so pages, popups, sheets and menus all mirror.
QtObject {
    function rootItemOf(window) {
        let item = window.contentItem
        while (item && item.parent)
            item = item.parent
        return item
    }

    function apply(window) {
        const root = rootItemOf(window)
        if (!root)
            return false
        root.LayoutMirroring.enabled = true
        root.LayoutMirroring.childrenInherit = true
        return true
    }
}
