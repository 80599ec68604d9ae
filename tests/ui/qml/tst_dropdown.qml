import QtQuick
import QtTest
import Bervasto.Ui

// A drop-down's list stays inside the window: below the field where there is room, above it near
// the bottom, shorter where neither side has room for all of it. With the list open the arrow
// keys move, Enter chooses and Escape closes, and the field keeps the focus.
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
            x: 20
            width: 300
            label: "المحكمة"
            model: root.courts
            currentIndex: 0
            onActivated: activations++
        }
    }

    TestCase {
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
            const field = createTemporaryObject(fieldComponent, root, { y: 500, currentIndex: 1 })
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
            const field = createTemporaryObject(fieldComponent, root, { y: 100, currentIndex: 2 })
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
    }
}
