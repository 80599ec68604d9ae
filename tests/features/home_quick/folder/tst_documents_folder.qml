import QtQuick
import QtTest
import Bervasto.Ui
import Bervasto.Shell
import Bervasto.Home
import Bervasto.Clients
import Bervasto.Navigation
import "../../../support/qml/Tools.js" as Tools

// A Documents folder that takes no writes (full, read-only), a small folder of the test's own:
// the home screen and a list say so in Arabic, and once the folder is put right while the program
// runs, asking again or any write brings the records back without a restart.
Item {
    id: root
    width: 412
    height: 1400

    Component { id: homeScreen; HomeScreen { anchors.fill: parent } }
    Component { id: clientsScreen; ClientsListScreen { anchors.fill: parent } }
    Item { id: host; anchors.fill: parent }

    TestCase {
        name: "DocumentsFolder"
        when: windowShown

        function initTestCase() {
            verify(Rtl.apply(root.Window.window))
            if (harness.mountProblem() !== "")
                skip(harness.mountProblem())
        }

        function cleanup() {
            compare(harness.takeWriteError(), "")
        }

        // The home screen and the clients list, once both name the failure with `note`.
        function failing(note) {
            const home = createTemporaryObject(homeScreen, host)
            const notice = Tools.findOne(home, "damageNotice")
            tryVerify(() => notice.visible, 10000, "the home screen names the failure")
            compare(Tools.findOne(home, "damageNoticeText").text, note)
            verify(Tools.findOne(home, "damageNoticeRetry").visible)
            verify(!Tools.findOne(home, "homeFailure").visible)
            compare(Tools.findOne(home, "clientsFigure").figure, "٠")
            const list = createTemporaryObject(clientsScreen, host)
            const error = Tools.findOne(list, "clientsError")
            tryVerify(() => error.visible, 10000, "the list names the failure")
            compare(error.text, note)
            compare(Tools.findOne(list, "clientsErrorTitle").text, "تعذّرت قراءة البيانات")
            return { home: home, list: list }
        }

        function showsTheRecords(screens) {
            tryVerify(() => !Tools.findOne(screens.home, "damageNotice").visible, 10000, "the notice goes")
            tryCompare(Tools.findOne(screens.home, "clientsFigure"), "figure", "٣", 10000)
            tryVerify(() => !Tools.findOne(screens.list, "clientsError").visible, 10000, "the list reads again")
            tryCompare(Tools.findOne(screens.list, "clientsListView"), "count", 3, 10000)
        }

        function test_a_full_folder_comes_back_when_asked() {
            harness.documentsFolder("full")
            const screens = failing("مجلد المستندات ممتلئ. أفرغ بعض المساحة ثم أعد المحاولة.")
            harness.emptyFiller()
            mouseClick(Tools.findOne(screens.home, "damageNoticeRetry"))
            showsTheRecords(screens)
        }

        function test_a_read_only_folder_comes_back_with_a_write() {
            harness.documentsFolder("readOnly")
            const screens = failing("مجلد المستندات لا يقبل الكتابة. اسمح بالكتابة فيه ثم أعد المحاولة.")
            harness.setReadOnly(false)
            harness.writeTask("بعد السماح بالكتابة", new Date(), false)
            showsTheRecords(screens)
        }
    }
}
