import QtQuick
import Bervasto.Ui
import QtQuick.Layouts
import QtQuick.Templates as T

// A Material 3 basic dialog: optional icon, headline, supporting text or custom content, and text
// buttons at the end. `acceptText` / `rejectText` name the buttons; an empty text hides one.
// While it `holdsEdits`, Escape, the back key and a click outside do not close it: they emit
// `leaveAsked()`, and its owner asks before it calls close().
T.Dialog {
    id: dialog

    property string iconName: ""
    property string text: ""
    property string acceptText: "حسنًا"
    property string rejectText: "إلغاء"
    property bool destructive: false
    property bool acceptEnabled: true
    // The confirming action as a filled button instead of a text button; tonal with
    // `acceptTonal`.
    property bool acceptFilled: false
    property bool acceptTonal: false
    property bool holdsEdits: false
    // False: the confirming button emits `acceptAsked()` and leaves the dialog open, for an owner
    // that checks the input first and closes it itself.
    property bool acceptCloses: true
    default property alias contentData: contentColumn.data

    signal leaveAsked()
    signal acceptAsked()

    function askAccept() {
        if (acceptCloses)
            accept()
        else
            acceptAsked()
    }

    parent: T.Overlay.overlay
    modal: true
    dim: true
    focus: true
    closePolicy: holdsEdits ? T.Popup.NoAutoClose : T.Popup.CloseOnEscape | T.Popup.CloseOnPressOutside
    anchors.centerIn: parent
    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            contentWidth + leftPadding + rightPadding,
                            implicitHeaderWidth, implicitFooterWidth)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             contentHeight + topPadding + bottomPadding
                             + (implicitHeaderHeight > 0 ? implicitHeaderHeight + spacing : 0)
                             + (implicitFooterHeight > 0 ? implicitFooterHeight + spacing : 0))
    width: parent ? Math.min(560, Math.max(280, parent.width - 48)) : 320
    padding: 24
    topPadding: 24
    bottomPadding: 24

    LeaveRequests {
        item: dialog.contentItem ? dialog.contentItem.parent : null
        active: dialog.opened && dialog.holdsEdits
        onRequested: dialog.leaveAsked()
    }

    enter: Transition {
        NumberAnimation { property: "opacity"; from: 0; to: 1; duration: Theme.durationShort }
        NumberAnimation { property: "scale"; from: 0.92; to: 1; duration: Theme.durationMedium; easing.type: Easing.OutCubic }
    }
    exit: Transition {
        NumberAnimation { property: "opacity"; to: 0; duration: 120 }
    }

    T.Overlay.modal: Rectangle {
        color: Theme.withAlpha(Theme.scrim, 0.32)
    }

    background: Rectangle {
        radius: Theme.shapeExtraLarge
        color: Theme.surfaceContainerHigh
    }

    header: ColumnLayout {
        spacing: 16
        visible: dialog.title.length > 0 || dialog.iconName.length > 0
        Item { implicitHeight: 8 }
        Icon {
            visible: dialog.iconName.length > 0
            Layout.alignment: Qt.AlignHCenter
            name: dialog.iconName
            color: Theme.secondary
        }
        Text {
            Layout.fillWidth: true
            Layout.leftMargin: 24
            Layout.rightMargin: 24
            visible: dialog.title.length > 0
            text: dialog.title
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            horizontalAlignment: dialog.iconName.length > 0 ? Text.AlignHCenter : Text.AlignLeft
            font: Theme.headlineSmall
            color: Theme.onSurface
        }
    }

    // Made at once: the content is reached through an alias.
    contentItem: ColumnLayout { // qmllint disable deferred-property-id
        id: contentColumn
        spacing: 16
        Text {
            Layout.fillWidth: true
            visible: dialog.text.length > 0
            text: dialog.text
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignLeft
            font: Theme.bodyMedium
            color: Theme.onSurfaceVariant
        }
    }

    footer: Item {
        implicitHeight: buttons.implicitHeight + 24
        RowLayout {
            id: buttons
            anchors.right: parent.right
            anchors.rightMargin: 24
            anchors.top: parent.top
            spacing: 8
            // In a right-to-left layout the row mirrors: the confirming button ends up leftmost.
            TextButton {
                visible: dialog.rejectText.length > 0
                text: dialog.rejectText
                onClicked: dialog.reject()
            }
            TextButton {
                visible: dialog.acceptText.length > 0 && !dialog.acceptFilled
                text: dialog.acceptText
                enabled: dialog.acceptEnabled
                destructive: dialog.destructive
                onClicked: dialog.askAccept()
            }
            AppButton {
                objectName: "dialogAcceptFilled"
                variant: dialog.acceptTonal ? "tonal" : "filled"
                visible: dialog.acceptText.length > 0 && dialog.acceptFilled
                text: dialog.acceptText
                enabled: dialog.acceptEnabled
                onClicked: dialog.askAccept()
            }
        }
    }
}
