import QtQuick
import Bervasto.Ui
import Bervasto.Navigation
import Bervasto.Shell

AppWindow {
    property bool dark: false
    width: 420
    height: 320
    visible: true
    Component.onCompleted: { Theme.dark = dark; Qt.callLater(() => Router.push("/cases/new")) }
    AppNavigator { anchors.fill: parent }
}
