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
    click(test, field)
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

// Waits until the harness's database has answered everything asked of it before this call, and
// what those answers set off (a watched list's new rows): after it, a write that was going to
// happen has shown.
function settleDatabase(test, harness) {
    const number = harness.settle()
    test.tryVerify(() => harness.settled >= number, 20000, "the database answers")
}

// Points `spy` at `target` with its count at 0.
function countFrom(spy, target) {
    spy.clear()
    spy.target = target
}

// Types `text` key by key into `field` as a user does: a click into it, everything in it
// selected and deleted, then the keys. keyClick takes Latin-1 only: other text goes through
// `harness.type`, which sends a key per character to the focused window.
function typeInto(test, field, text, harness) {
    const input = field.input || field
    const name = field.objectName || "the field"
    scrollIntoView(input)
    test.mouseClick(input)
    test.tryVerify(() => input.activeFocus, 5000, name + " takes the focus")
    test.keyClick(Qt.Key_A, Qt.ControlModifier)
    test.keyClick(Qt.Key_Delete)
    if (/^[\x20-\x7e]*$/.test(text)) {
        for (const c of text)
            test.keyClick(c)
    } else {
        test.verify(harness && harness.type, "a harness types " + text)
        harness.type(text)
    }
}

// The button with this text in a dialog's footer or content (the footer is outside its content).
function dialogButton(test, dialog, text) {
    const found = findAll(dialog.background.parent, n => n.text === text && n.clicked !== undefined && n.visible)
    test.verify(found.length === 1, "one button " + text + " in " + (dialog.objectName || dialog.title))
    return found[0]
}

// Clicks a dialog's button once the dialog is fully open; waits until it has closed.
function clickDialogButton(test, dialog, text) {
    test.tryVerify(() => dialog.opened, 5000, (dialog.objectName || dialog.title) + " opens")
    const button = dialogButton(test, dialog, text)
    test.tryVerify(() => button.enabled, 5000, text + " can be pressed")
    test.mouseClick(button)
    test.tryVerify(() => !dialog.visible, 5000, (dialog.objectName || dialog.title) + " closes")
}

// A click on `target` as a user makes it: the item must be on show, enabled, laid out, still
// and inside its window (a control scrolled out of view or hidden beneath another takes no
// click). `target` may be a function that finds the item afresh, for one a list may make again.
function click(test, target, what) {
    const find = typeof target === "function" ? target : () => target
    const alive = i => i && typeof i.mapToItem === "function"
    const first = find()
    const name = what || (alive(first) && (first.objectName || first.text)) || "the control"
    let item = null
    let last = null
    test.tryVerify(() => {
        item = find()
        if (!alive(item) || !item.visible || !item.enabled || item.width <= 0 || item.height <= 0)
            return false
        // In a window (its top item is the window's root item), and not before the layouts around
        // it have placed it (one that just showed sits at the origin).
        const line = []
        for (let i = item; i; i = i.parent)
            line.push(i)
        const top = line[line.length - 1]
        if (!alive(top) || top.toString().indexOf("QQuickRootItem") !== 0)
            return false
        if (!line.every(i => !test.isPolishScheduled(i)))
            return false
        scrollIntoView(item)
        // Not while it moves (a list laying out, a sheet sliding in).
        const at = item.mapToItem(null, 0, 0)
        const still = last !== null && last.x === at.x && last.y === at.y
        last = at
        return still
    }, 10000, name + " is on show, laid out and still")
    let scene = item
    while (scene.parent)
        scene = scene.parent
    const centre = item.mapToItem(scene, item.width / 2, item.height / 2)
    test.verify(centre.x >= 0 && centre.y >= 0 && centre.x < scene.width && centre.y < scene.height,
                name + " is inside the window at " + centre.x + "," + centre.y)
    test.mouseClick(item)
}

// Scrolls the flickables around `item` as a user would until it is in their view.
function scrollIntoView(item) {
    for (let view = item.parent; view; view = view.parent) {
        if (view.contentY === undefined || view.flick === undefined || !view.interactive)
            continue
        const at = item.mapToItem(view.contentItem, 0, 0)
        const maxY = Math.max(0, view.contentHeight - view.height)
        if (at.y < view.contentY)
            view.contentY = Math.max(0, at.y - 16)
        else if (at.y + item.height > view.contentY + view.height)
            view.contentY = Math.min(maxY, at.y + item.height - view.height + 16)
        const maxX = Math.max(0, view.contentWidth - view.width)
        if (at.x < view.contentX)
            view.contentX = Math.max(0, at.x - 16)
        else if (at.x + item.width > view.contentX + view.width)
            view.contentX = Math.min(maxX, at.x + item.width - view.width + 16)
    }
}

// Picks a day in an open date picker as a user does: the year from the year grid when the shown
// one differs, the month by its arrows, a click on the day, then "حسنًا". `month` counts from 0.
function pickDay(test, picker, year, month, day) {
    test.tryVerify(() => picker.opened, 5000, "the date picker opens")
    const content = picker.contentItem
    if (picker.shownYear !== year) {
        click(test, findOne(content, "monthButton"), "the month and year button")
        test.tryVerify(() => picker.yearMode, 5000, "the year grid shows")
        const grid = findAll(content, n => n.cellWidth !== undefined && n.visible)[0]
        test.verify(grid, "the year grid")
        const index = year - picker.firstDate.getFullYear()
        grid.positionViewAtIndex(index, 1 /* GridView.Center */)
        test.tryVerify(() => grid.itemAtIndex(index) !== null, 5000, "the year " + year + " is made")
        click(test, () => grid.itemAtIndex(index), "the year " + year)
        test.tryVerify(() => !picker.yearMode, 5000, "the month grid is back")
    }
    test.compare(picker.shownYear, year, "the year on show")
    for (let i = 0; i < 12 && picker.shownMonth !== month; ++i)
        click(test, findOne(content, picker.shownMonth < month ? "nextMonth" : "previousMonth"))
    test.compare(picker.shownMonth, month, "the month on show")
    click(test, () => findVisible(content, "day" + day), "the day " + day)
    click(test, findOne(content, "acceptButton"), "the picker's accept button")
    test.tryVerify(() => !picker.visible, 5000, "the date picker closes")
}

// Every row of `table` as the database holds it (columns by their SQL names), read through the
// harness once what was asked of the database before has been answered.
function storedRows(test, harness, table) {
    settleDatabase(test, harness)
    harness.readRows(table)
    test.tryVerify(() => harness.rows !== null, 20000, "the rows of " + table + " are read")
    return harness.rows
}
