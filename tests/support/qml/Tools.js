.pragma library

// Every item under `item` (itself included) for which `accept` holds, depth first; a popup's or a
// control's content item counts as its child even where it is parented elsewhere.
function findAll(item, accept) {
    const found = []
    const visit = node => {
        if (!node)
            return
        if (accept(node))
            found.push(node)
        const children = node.children || []
        let hasContent = false
        for (let i = 0; i < children.length; ++i) {
            if (children[i] === node.contentItem)
                hasContent = true
            visit(children[i])
        }
        if (node.contentItem && !hasContent && node.contentItem !== node && node.contentItem.parent !== node.parent)
            visit(node.contentItem)
    }
    visit(item)
    return found
}

function findByName(item, name) {
    return findAll(item, node => node.objectName === name)
}

function findOne(item, name) {
    const found = findByName(item, name)
    return found.length > 0 ? found[0] : null
}

function findVisible(item, name) {
    const found = findAll(item, node => node.objectName === name && node.visible)
    return found.length > 0 ? found[0] : null
}

// The back button of a page's top bar.
function backButton(page) {
    const found = findAll(page.appBar, node => node.iconName === "arrow_forward" && node.visible)
    return found.length > 0 ? found[0] : null
}

// Saves `item` light and dark as <dir>/<name>-light.png and -dark.png; `test` is the TestCase.
function shoot(test, theme, item, dir, name) {
    for (const dark of [false, true]) {
        theme.dark = dark
        test.wait(350)
        const done = { saved: false }
        test.verify(item.grabToImage(result => {
            done.saved = result.saveToFile(dir + "/" + name + "-" + (dark ? "dark" : "light") + ".png")
        }))
        test.tryVerify(() => done.saved, 5000)
    }
    theme.dark = false
}
