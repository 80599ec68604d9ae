import QtQuick
import Bervasto.Ui
import Bervasto.Navigation
import Bervasto.Shell

AppWindow {
    property bool dark: false
    width: 420
    height: 900
    visible: true
    Component.onCompleted: {
        Theme.dark = dark
        Qt.callLater(setUp)
    }
    function setUp() {
        Router.go("/")
        navigator.currentItem.currentIndex = 3
    }
    AppNavigator { id: navigator; anchors.fill: parent }
}
