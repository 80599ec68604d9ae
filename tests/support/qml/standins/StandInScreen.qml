import QtQuick
import QtQuick.Controls
import Bervasto.Navigation

// A plain page for a screen whose feature the test engine leaves out: its title, the router's
// arguments and, as a page of its own, the back button.
ScreenPage {
    property string screenType
    property string recordId
    property string presetType
    // A tab body of the main shell has no back button.
    readonly property bool inStack: StackView.view !== null

    showBack: inStack
}
