import QtQuick
import QtQuick.Controls
import Bervasto.Ui
import Bervasto.Navigation
import Bervasto.Shell

// A screen whose feature has not landed yet: its title and, as a page of its own, a back button.
ScreenPage {
    id: screen

    property string screenType
    property string recordId
    property string presetType
    property bool popOnly: false
    // A tab body of the main shell has no back button.
    readonly property bool inStack: StackView.view !== null

    showBack: inStack && (!popOnly || Router.depth > 1)

    function goBack() {
        if (popOnly)
            Router.pop()
        else
            Router.back(backFallback)
    }
}
