import QtQuick
import QtTest
import Bervasto.Ui
import Bervasto.Cases
import "../../../support/qml/Tools.js" as Tools

// The case picker when the page that opened it goes while it is open: no error on the way out,
// and the caller hears "nothing chosen".
Item {
    id: root
    width: 412
    height: 860

    Component { id: page; Item { anchors.fill: parent } }

    TestCase {
        id: test
        name: "CasePicking"
        when: windowShown

        function initTestCase() {
            verify(Rtl.apply(root.Window.window))
        }

        function init() {
            harness.freshDatabase()
            failOnWarning(/.?/)
        }

        function pickerField() {
            return Tools.findAll(root.Window.window.contentItem, n => n.objectName === "pickerSearchField")[0]
        }

        function test_the_host_page_closes_while_the_picker_is_open() {
            for (const closeFirst of [false, true]) {
                const host = page.createObject(root)
                let result = "unset"
                CasePicking.pickCase(host).then(id => { result = id })
                tryVerify(() => pickerField() !== undefined && pickerField().visible, 5000)
                if (closeFirst)
                    keyClick(Qt.Key_Escape)
                host.destroy()
                tryVerify(() => result !== "unset", 5000, "the caller hears of the end")
                compare(result, null)
                tryVerify(() => pickerField() === undefined, 5000, "the picker goes with its page")
                // A later pick on another page works as before.
                const next = page.createObject(root)
                result = "unset"
                CasePicking.pickCase(next).then(id => { result = id })
                tryVerify(() => pickerField() !== undefined && pickerField().visible, 5000)
                keyClick(Qt.Key_Escape)
                tryVerify(() => result === null, 5000)
                next.destroy()
                tryVerify(() => pickerField() === undefined, 5000)
            }
        }
    }
}
