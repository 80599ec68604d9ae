.pragma library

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

function findOne(item, name) {
    const found = findAll(item, node => node.objectName === name)
    return found.length > 0 ? found[0] : null
}

function findVisible(item, name) {
    const found = findAll(item, node => node.objectName === name && node.visible)
    return found.length > 0 ? found[0] : null
}
