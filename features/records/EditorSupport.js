.pragma library

// The note host of the page under `page` in its stack (the main shell's tab page when that is
// below), where the note of a save shows once the editor has closed; null when there is none.
function noteHostBelow(page) {
    const view = page.StackView ? page.StackView.view : null
    const index = page.StackView ? page.StackView.index : -1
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
