import QtQuick
import QtTest
import Bervasto.Ui
import Bervasto.Navigation
import Bervasto.Shell
import Bervasto.Cases
import Bervasto.Clients
import "../../../support/qml/Tools.js" as Tools

// A new user's way through the navigator: a client, a case for that client, found by search and
// filter, then edited; each editor closes itself and notes the save on the page below.
Item {
    id: root
    width: 412
    height: 860

    AppNavigator {
        id: navigator
        anchors.fill: parent
    }

    TestCase {
        id: test
        name: "Flow"
        when: windowShown

        function settle() {
            tryCompare(navigator, "busy", false)
            compare(navigator.depth, Router.depth)
        }

        function current() { return navigator.currentItem }

        function tabPage() { return current().currentTab }

        function test_company_preset_from_the_location() {
            Router.go("/clients")
            settle()
            Router.push("/clients/new?type=company")
            settle()
            tryVerify(() => current().editor && current().editor.loaded, 5000)
            verify(current().editor.form.isCompany)
            verify(Tools.findOne(current(), "companyFormField").visible)
            Router.pop()
            settle()
            Router.push("/clients/new?type=individual")
            settle()
            tryVerify(() => current().editor && current().editor.loaded, 5000)
            verify(!current().editor.form.isCompany)
            Router.pop()
            settle()
        }

        function test_client_then_case_then_edit() {
            verify(Rtl.apply(root.Window.window))
            Router.go("/clients")
            settle()
            Router.push("/clients/new")
            settle()
            tryVerify(() => current().editor && current().editor.loaded, 5000)
            Tools.findOne(current(), "nameField").text = "نادر"
            mouseClick(Tools.findOne(current(), "saveButton"))
            tryCompare(Router, "depth", 1, 5000)
            settle()
            const clients = tabPage() && tabPage().clients ? tabPage() : current()
            tryCompare(clients.notes, "currentText", "تمت الإضافة", 5000)

            Router.go("/cases")
            settle()
            Router.push("/cases/new")
            settle()
            const editor = current()
            tryVerify(() => editor.editor && editor.editor.loaded, 5000)
            Tools.findOne(editor, "caseNumberField").text = "88"
            const clientField = Tools.findOne(editor, "clientField")
            tryVerify(() => clientField.count === 2, 5000)
            Tools.pickByClick(test, clientField, 1)
            mouseClick(Tools.findOne(editor, "saveButton"))
            tryCompare(Router, "depth", 1, 5000)
            settle()
            const list = tabPage() && tabPage().cases ? tabPage() : current()
            tryCompare(list.notes, "currentText", "تمت الإضافة", 5000)
            tryCompare(Tools.findOne(list, "casesCount"), "text", "١ دعوى", 5000)
            tryVerify(() => Tools.findAll(list, n => n.objectName === "caseClientName" && n.visible && n.text === "نادر").length === 1, 5000)
            Tools.findOne(list, "casesSearchField").text = "88"
            tryCompare(Tools.findOne(list, "casesCount"), "text", "١ دعوى", 5000)
            list.filter.call("setCourt", [0])
            tryCompare(Tools.findOne(list, "casesCount"), "text", "٠ دعوى", 5000)
            list.filter.call("clear", [])
            tryCompare(Tools.findOne(list, "casesCount"), "text", "١ دعوى", 5000)
            Tools.findOne(list, "casesSearchField").text = ""

            const caseId = list.cases.get(0).caseId
            Router.push("/cases/" + caseId + "/edit")
            settle()
            const edit = current()
            tryVerify(() => edit.editor && edit.editor.loaded, 5000)
            compare(Tools.findOne(edit, "appBar").title, "تعديل الدعوى")
            compare(Tools.findOne(edit, "caseNumberField").text, "88")
            Tools.findOne(edit, "subjectField").text = "تعويض"
            mouseClick(Tools.findOne(edit, "saveButton"))
            tryCompare(Router, "depth", 1, 5000)
            settle()
            tryCompare(list.notes, "currentText", "تم الحفظ", 5000)
        }
    }
}
