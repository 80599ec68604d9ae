import QtQuick
import QtQuick.Templates as T
import QtTest
import Bervasto.Ui

Item {
    id: root

    Component {
        id: windowComponent
        AppWindow {
            width: 500
            height: 400
            visible: true
            property alias field: nameField
            property alias popup: menu
            property alias emptyField: emptyField
            FilledTextField { id: nameField; width: 300; label: "الاسم"; text: "أحمد محمود" }
            FilledTextField { id: emptyField; y: 80; width: 300; label: "الهاتف" }
            T.Popup { id: menu; width: 100; height: 100; Item { id: insidePopup; objectName: "insidePopup" } }
        }
    }

    TestCase {
        name: "AppWindow"

        function test_everything_mirrors_from_the_start() {
            const window = createTemporaryObject(windowComponent, root)
            window.show()
            tryCompare(window, "visible", true)
            waitForRendering(window.contentItem)
            verify(window.rightToLeft)
            verify(Rtl.rootItemOf(window).LayoutMirroring.enabled)

            // Text laid out before the window completed still starts at the right.
            const input = window.field.input
            compare(input.effectiveHorizontalAlignment, TextInput.AlignRight)
            verify(input.positionToRectangle(0).x > input.width - 2, "text starts at " + input.positionToRectangle(0).x)
            compare(window.emptyField.input.effectiveHorizontalAlignment, TextInput.AlignRight)

            window.popup.open()
            tryCompare(window.popup, "opened", true)
            verify(window.popup.mirrored)
            verify(window.popup.contentItem.LayoutMirroring.enabled)
            compare(window.font.family, "Cairo")
        }
    }
}
