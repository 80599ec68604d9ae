.pragma library

// The note host of the page under the one at `index` of the stack `view` (the main shell's tab
// page when that is below), where the note of a save shows once the editor has closed; null when
// there is none.
function noteHostBelow(view, index) {
    if (!view || index < 1)
        return null
    const below = view.get(index - 1)
    if (!below)
        return null
    if (below.notes)
        return below.notes
    if (below.currentTab && below.currentTab.notes)
        return below.currentTab.notes
    return null
}
