import QtQuick
import Bervasto.Ui
import Bervasto.Navigation
import Bervasto.Shell

AppWindow {
    property bool dark: false
    width: 480
    height: 800
    visible: true
    Component.onCompleted: {
        Theme.dark = dark
        Qt.callLater(setUp)
    }
    function setUp() {
        Router.go("/help")
        Help.showHelpSheet(navigator.currentItem, HelpTopics.helpTopicById("sync"))
    }
    AppNavigator { id: navigator; anchors.fill: parent }
}
