import QtQuick
import Bervasto.Ui
import Bervasto.Navigation
import Bervasto.Shell

AppWindow {
    property bool dark: false
    width: 960
    height: 600
    visible: true
    Component.onCompleted: { Theme.dark = dark; Router.go("/") }
    AppNavigator { anchors.fill: parent }
}
