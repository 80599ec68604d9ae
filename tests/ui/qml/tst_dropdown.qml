import QtQuick
import QtTest
import Bervasto.Ui
import "../../support/qml/Tools.js" as Tools

// A drop-down's list stays inside the window: below the field where there is room, above it near
// the bottom, shorter where neither side has room for all of it. With the list open the arrow
// keys move, Enter chooses and Escape closes, and the field keeps the focus. The field shows what
// its owner stores: a pick only asks for it, and the owner's later changes still show.
Item {
    id: root
    width: 500
    height: 600

    readonly property var courts: ["محكمة ابتدائية", "محكمة جزئية", "محكمة استئناف", "محكمة النقض",
        "محكمة الأسرة", "محكمة اقتصادية", "مجلس الدولة", "محكمة القضاء الإداري"]

    Component {
        id: fieldComponent
        DropDownField {
            property int activations: 0
            // The owner's stored choice.
            property int chosen: 0
            x: 20
            width: 300
            label: "المحكمة"
            model: root.courts
            currentIndex: chosen
            onActivated: index => {
                activations++
                chosen = index
            }
        }
    }

    Component {
        id: refusingComponent
        DropDownField {
            property int asked: -1
            x: 20
            width: 300
            label: "المحكمة"
            model: root.courts
            currentIndex: 1
            onActivated: index => asked = index
        }
    }

    TestCase {
        id: test
        name: "DropDown"
        when: windowShown

        function initTestCase() {
            verify(Rtl.apply(root.Window.window))
        }

        function open(field) {
            field.forceActiveFocus()
            keyClick(Qt.Key_Space)
            tryCompare(field.menu, "opened", true)
            return field.menu
        }

        // The menu's place in the window.
        function rectOf(menu) {
            const p = menu.contentItem.parent.mapToItem(root, 0, 0)
            return { top: p.y, bottom: p.y + menu.height }
        }

        function test_the_list_stays_inside_the_window_data() {
            return [
                { tag: "near the top", y: 20, above: false },
                { tag: "in the middle", y: 200, above: false },
                { tag: "near the bottom", y: 500, above: true },
                { tag: "at the very bottom", y: 544, above: true }
            ]
        }
        function test_the_list_stays_inside_the_window(data) {
            const field = createTemporaryObject(fieldComponent, root, { y: data.y })
            const menu = open(field)
            compare(menu.above, data.above)
            const r = rectOf(menu)
            verify(r.top >= 0 && r.bottom <= root.height, `menu from ${r.top} to ${r.bottom}`)
            if (data.above)
                verify(r.bottom <= field.y + 0.5, "above the field")
            else
                verify(r.top >= field.y + field.container.height - 0.5, "below the field")
            keyClick(Qt.Key_Escape)
            tryCompare(menu, "visible", false)
        }

        function test_a_list_with_no_room_for_all_its_options_is_shorter() {
            // 280 px below, 240 above: it takes the side with more room, and only that much.
            const field = createTemporaryObject(fieldComponent, root, { y: 250 })
            const menu = open(field)
            const r = rectOf(menu)
            verify(r.top >= 0 && r.bottom <= root.height, `menu from ${r.top} to ${r.bottom}`)
            verify(!menu.above)
            verify(menu.height < menu.wantedHeight)
            keyClick(Qt.Key_Escape)
            tryCompare(menu, "visible", false)
        }

        function test_arrow_keys_move_and_enter_chooses() {
            const field = createTemporaryObject(fieldComponent, root, { y: 500, chosen: 1 })
            const menu = open(field)
            const list = menu.contentItem
            compare(list.currentIndex, 1)
            keyClick(Qt.Key_Down)
            keyClick(Qt.Key_Down)
            keyClick(Qt.Key_Up)
            keyClick(Qt.Key_Down)
            compare(list.currentIndex, 3)
            compare(field.currentIndex, 1, "moving does not choose")
            keyClick(Qt.Key_Return)
            tryCompare(menu, "visible", false)
            compare(field.currentIndex, 3)
            compare(field.currentText, "محكمة النقض")
            compare(field.activations, 1)
            verify(field.activeFocus, "the field keeps the focus")

            // Past the last option the keys stop there.
            open(field)
            for (let i = 0; i < 10; ++i)
                keyClick(Qt.Key_Down)
            compare(list.currentIndex, root.courts.length - 1)
            verify(list.currentItem.y + list.currentItem.height <= list.contentY + list.height + 0.5,
                   "the option under the keys is scrolled into the list")
            keyClick(Qt.Key_Enter)
            tryCompare(menu, "visible", false)
            compare(field.currentText, "محكمة القضاء الإداري")
        }

        function test_escape_closes_without_choosing() {
            const field = createTemporaryObject(fieldComponent, root, { y: 100, chosen: 2 })
            const menu = open(field)
            keyClick(Qt.Key_Down)
            keyClick(Qt.Key_Escape)
            tryCompare(menu, "visible", false)
            compare(field.currentIndex, 2)
            compare(field.activations, 0)
            verify(field.activeFocus)
            // Enter opens it again.
            keyClick(Qt.Key_Return)
            tryCompare(menu, "opened", true)
            compare(menu.contentItem.currentIndex, 2)
            keyClick(Qt.Key_Escape)
            tryCompare(menu, "visible", false)
        }

        function test_a_click_on_an_option_chooses_it() {
            const field = createTemporaryObject(fieldComponent, root, { y: 500 })
            mouseClick(field, 150, 28)
            tryCompare(field.menu, "opened", true)
            const list = field.menu.contentItem
            const option = list.itemAtIndex(0)
            mouseClick(option)
            tryCompare(field.menu, "visible", false)
            compare(field.currentIndex, 0)
            compare(field.activations, 1)
        }

        // After a pick the field still follows its owner: a new record (the stored choice set back)
        // shows its own choice, and a pick the owner does not store does not show.
        function test_the_field_shows_what_its_owner_stores_data() {
            return [{ tag: "by mouse", keys: false }, { tag: "by keys", keys: true }]
        }
        function test_the_field_shows_what_its_owner_stores(data) {
            const field = createTemporaryObject(fieldComponent, root, { y: 100 })
            const pick = index => data.keys ? Tools.pickByKeys(test, field, index) : Tools.pickByClick(test, field, index)
            pick(2)
            compare(field.chosen, 2)
            compare(field.currentText, "محكمة استئناف")
            field.chosen = 0
            compare(field.currentIndex, 0, "the binding outlives the pick")
            compare(field.currentText, "محكمة ابتدائية")

            const refusing = createTemporaryObject(refusingComponent, root, { y: 300 })
            const refusingPick = index => data.keys ? Tools.pickByKeys(test, refusing, index) : Tools.pickByClick(test, refusing, index)
            refusingPick(3)
            compare(refusing.asked, 3)
            compare(refusing.currentIndex, 1, "a pick the owner did not store shows nothing new")
            compare(refusing.currentText, "محكمة جزئية")
        }
    }

    // A segmented choice follows its owner the same way.
    Component {
        id: segmentedComponent
        SegmentedButton {
            property int chosen: 0
            property int asked: -1
            property bool stores: true
            y: 400
            width: 300
            model: ["فرد", "شركة"]
            currentIndex: chosen
            onActivated: index => {
                asked = index
                if (stores)
                    chosen = index
            }
        }
    }

    TestCase {
        name: "SegmentedChoice"
        when: windowShown

        function segment(group, index) {
            return Tools.findAll(group, n => n.selected !== undefined && n.index === index)[0]
        }

        function test_the_choice_shows_what_its_owner_stores() {
            const group = createTemporaryObject(segmentedComponent, root)
            mouseClick(segment(group, 1))
            compare(group.chosen, 1)
            verify(segment(group, 1).selected)
            group.chosen = 0
            compare(group.currentIndex, 0, "the binding outlives the click")
            verify(segment(group, 0).selected)

            group.stores = false
            segment(group, 1).forceActiveFocus()
            keyClick(Qt.Key_Return)
            compare(group.asked, 1)
            compare(group.currentIndex, 0, "a choice the owner did not store shows nothing new")
        }
    }
}
