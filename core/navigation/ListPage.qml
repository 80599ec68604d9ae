import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Bervasto.Ui
import Bervasto.Navigation

// A list screen's frame: the top bar, the busy state until the first list, the failure text that
// replaces the body whenever the query fails (also after a list was shown), the header (a search
// field), the count, the empty state, the list whose rows animate only with its first frame
// (rows scrolled into view later appear at once), and the add button. A screen gives its model
// (a provider list model), its texts and its row delegate; the delegate's StaggeredListItem takes
// `limiter`.
Rectangle {
    id: page
    // A page reads as its title.
    Accessible.role: Accessible.Pane
    Accessible.name: title

    property string title
    property ProviderListModel model: null
    property string countText
    property string emptyMessage
    property string emptyIconName
    property string addText
    // Shown on the add button too, which then is an extended one.
    property bool addButtonExtended: false
    // objectNames of the parts, for tests and accessibility tools: <prefix>ErrorTitle, <prefix>Error, <prefix>Count,
    // <prefix>Empty, <prefix>EmptyAdd, <prefix>ListView.
    property string namePrefix
    property string addButtonName
    property Component delegate
    property alias header: headerSlot.data
    property alias actions: bar.actions
    property alias listView: rowsView
    property alias limiter: rowLimiter
    property alias notes: noteHost
    property alias appBar: bar
    readonly property bool inStack: StackView.view !== null
    readonly property bool failed: model !== null && model.hasError
    readonly property bool showsList: model !== null && model.hasValue && !failed

    signal addClicked()

    color: Theme.surface
    LayoutMirroring.enabled: true
    LayoutMirroring.childrenInherit: true

    AppBar {
        id: bar
        objectName: "appBar"
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        title: page.title
        showBack: page.inStack
        onBackClicked: Router.back("/")
    }

    Item {
        anchors.top: bar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom

        BusyIndicator {
            anchors.centerIn: parent
            running: visible
            visible: page.model !== null && !page.model.hasValue && !page.failed
        }

        ColumnLayout {
            anchors.fill: parent
            anchors.margins: 16
            spacing: 8
            // The header stays while a list was shown, so a new search can follow a failure.
            visible: page.model !== null && page.model.hasValue

            // The header, the count and the rows share one centred column of the readable width.
            ColumnLayout {
                id: headerSlot
                Layout.fillWidth: true
                Layout.maximumWidth: Theme.readableWidth
                Layout.alignment: Qt.AlignHCenter
                // A nested layout fills by default: without a header the list would start halfway.
                Layout.fillHeight: false
                spacing: 8
            }

            AppText {
                objectName: page.namePrefix + "Count"
                Layout.fillWidth: true
                visible: page.showsList && page.countText.length > 0
                text: page.countText
                color: Theme.onSurfaceVariant
            }

            EmptyState {
                objectName: page.namePrefix + "Empty"
                Layout.fillWidth: true
                Layout.fillHeight: true
                visible: page.showsList && page.model.count === 0
                message: page.emptyMessage
                iconName: page.emptyIconName
                // The button reaches the page by its id: the empty state's Loader cannot make a
                // bound component in Qt 6.4.
                // qmllint disable unqualified
                action: Component {
                    FilledButton {
                        objectName: page.namePrefix + "EmptyAdd"
                        iconName: "add"
                        text: page.addText
                        onClicked: page.addClicked()
                    }
                }
                // qmllint enable unqualified
            }

            ListView {
                id: rowsView
                objectName: page.namePrefix + "ListView"
                Layout.fillWidth: true
                Layout.fillHeight: true
                visible: page.showsList && page.model.count > 0
                clip: true
                spacing: 12
                bottomMargin: 88
                model: page.model
                delegate: page.delegate
                // A screen reader counts an item's place among its list's children ("1 of 20"):
                // the rows are the list's own, nothing else beside them.
                Accessible.role: Accessible.List
                Accessible.name: page.title

                StaggerLimiter {
                    id: rowLimiter
                    list: rowsView
                }
            }

            Item {
                Layout.fillWidth: true
                Layout.fillHeight: true
                visible: page.failed
            }
        }

        FailureText {
            anchors.centerIn: parent
            width: parent.width - 32
            horizontalAlignment: Text.AlignHCenter
            visible: page.failed
            namePrefix: page.namePrefix
            error: page.model ? page.model.error : ""
        }
    }

    Fab {
        objectName: page.addButtonName
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 16
        // A note at the bottom would cover the button: it moves up above the note meanwhile.
        anchors.bottomMargin: 16 + (noteHost.showing ? noteHost.noteItem.height + 16 : 0)
        Behavior on anchors.bottomMargin { NumberAnimation { duration: Theme.durationShort } }
        iconName: "add"
        text: page.addButtonExtended ? page.addText : ""
        ToolTip.text: page.addText
        Accessible.name: ToolTip.text
        ToolTip.visible: hovered
        onClicked: page.addClicked()
    }

    NoteHost {
        id: noteHost
        anchors.fill: parent
        z: 10
    }
}
