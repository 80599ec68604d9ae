import QtQuick
import QtTest
import Bervasto.Ui

Item {
    id: root
    width: 400
    height: 600

    Component {
        id: listComponent
        ListView {
            id: list
            width: 400
            height: 600
            model: 30
            StaggerLimiter { id: rowLimiter }
            delegate: StaggeredListItem {
                required property int index
                width: ListView.view.width
                height: 48
                position: index
                limiter: rowLimiter
                Rectangle { width: parent.width; height: 47; color: "#dde" }
            }
        }
    }
    Component {
        id: freeRow
        StaggeredListItem {
            width: 100
            height: 40
            position: 3
        }
    }

    TestCase {
        name: "Stagger"
        when: windowShown

        function test_first_screenful_cascades_later_rows_appear_at_once() {
            const list = createTemporaryObject(listComponent, root)
            tryVerify(() => list.itemAtIndex(10) !== null)
            const row10 = list.itemAtIndex(10)
            verify(row10.animates)
            compare(row10.startDelay, 410)
            const row0 = list.itemAtIndex(0)
            verify(row0.animates)
            compare(row0.startDelay, 0)
            // Before its delay the row waits, invisible and 24 px low.
            verify(row10.running)
            compare(row10.children[0].opacity, 0)
            // After 410 + 250 ms every first-screen row stands in place.
            tryVerify(() => !row10.running, 2000)
            compare(row10.children[0].opacity, 1)

            list.positionViewAtEnd()
            tryVerify(() => list.itemAtIndex(29) !== null)
            const late = list.itemAtIndex(29)
            verify(!late.animates)
            verify(!late.running)
            compare(late.children[0].opacity, 1)
        }

        function test_row_outside_a_limiter_always_animates() {
            const row = createTemporaryObject(freeRow, root)
            verify(row.animates)
            compare(row.startDelay, 123)
            tryVerify(() => !row.running, 2000)
        }
    }
}
