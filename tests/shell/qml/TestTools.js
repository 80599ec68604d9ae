.pragma library

// Every item under `item` (itself included) for which `accept` holds, depth first.
function findAll(item, accept) {
    const found = []
    const visit = node => {
        if (!node)
            return
        if (accept(node))
            found.push(node)
        const children = node.children || []
        for (let i = 0; i < children.length; ++i)
            visit(children[i])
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

// The back button of a page's top bar.
function backButton(page) {
    const found = findAll(page.appBar, node => node.iconName === "arrow_forward" && node.visible)
    return found.length > 0 ? found[0] : null
}
