import QtQuick
import QtQuick.Controls
import Bervasto.Ui
import Bervasto.Navigation
import "EditorSupport.js" as Support

// A secondary screen's frame: the top bar with its title and the common back button (pop when
// the router can, else go to `backFallback`), the body below it, and the page's own notes.
Rectangle {
    id: page
    // A page reads as its title.
    Accessible.role: Accessible.Pane
    Accessible.name: title

    property string title
    property bool showBack: true
    property string backFallback: "/"
    default property alias content: body.data
    property alias appBar: bar
    // Buttons at the end of the top bar.
    property alias actions: bar.actions
    property alias notes: noteHost

    color: Theme.surface

    // The screen came into view again, or its window came back to the front while it shows: what
    // it derives from "now" is due again.
    signal shown()

    readonly property bool _windowActive: Window.active

    onVisibleChanged: if (page.visible) page.shown()
    on_WindowActiveChanged: if (page._windowActive && page.visible) page.shown()

    function goBack() {
        Router.back(backFallback)
    }

    // The note host of the page below this one, where a note shows once this page has gone; this
    // page's own when there is none.
    function notesBelow() {
        return Support.noteHostBelow(page.StackView.view, page.StackView.index) || noteHost
    }

    // The notes of the page under this one, where a note shows once this page has gone; null
    // when there is none.
    function noteHostBelow() {
        return Support.noteHostBelow(StackView.view, StackView.index)
    }

    AppBar {
        id: bar
        objectName: "appBar"
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        title: page.title
        showBack: page.showBack
        onBackClicked: page.goBack()
    }

    Item {
        id: body
        anchors.top: bar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
    }

    NoteHost {
        id: noteHost
        anchors.fill: parent
        z: 10
    }
}
