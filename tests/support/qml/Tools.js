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

// Chooses option `index` of a drop-down as a user does with the mouse: a click on the field, the
// list scrolled to the option, a click on it; waits until the list has closed.
function pickByClick(test, field, index) {
    test.mouseClick(field)
    test.tryVerify(() => field.menu.opened, 5000, "the list of " + field.objectName + " opens")
    const list = field.menu.contentItem
    list.positionViewAtIndex(index, 0 /* ListView.Beginning */)
    test.tryVerify(() => list.itemAtIndex(index) !== null, 5000, "option " + index + " is made")
    test.mouseClick(list.itemAtIndex(index))
    test.tryVerify(() => !field.menu.visible, 5000, "the list of " + field.objectName + " closes")
}

// The same by keys: the focus on the field, Space opens the list, the arrows go to the option and
// Enter chooses it.
function pickByKeys(test, field, index) {
    field.forceActiveFocus()
    test.keyClick(Qt.Key_Space)
    test.tryVerify(() => field.menu.opened, 5000, "the list of " + field.objectName + " opens")
    const list = field.menu.contentItem
    for (let i = 0; i < field.count && list.currentIndex !== index; ++i)
        test.keyClick(list.currentIndex < index ? Qt.Key_Down : Qt.Key_Up)
    test.compare(list.currentIndex, index, "the arrows reach option " + index)
    test.keyClick(Qt.Key_Return)
    test.tryVerify(() => !field.menu.visible, 5000, "the list of " + field.objectName + " closes")
}

// The discard question ("تجاهل التغييرات؟") under `content` (the window's content item), once it
// shows; null if it does not.
function discardQuestion(test, content) {
    const find = () => findAll(content, n => n.title === "تجاهل التغييرات؟" && n.visible && n.opacity === 1)[0]
    test.tryVerify(() => find() !== undefined, 5000, "the discard question shows")
    return find() || null
}

// Answers the discard question by clicking "تجاهل" or "متابعة التعديل"; waits until it has gone.
function answerDiscard(test, content, answer) {
    const question = discardQuestion(test, content)
    const button = findAll(question, n => n.text === answer && n.visible && n.clicked !== undefined)[0]
    test.verify(button, "the question offers " + answer)
    test.mouseClick(button)
    test.tryVerify(() => !question.visible, 5000, "the discard question closes")
}
