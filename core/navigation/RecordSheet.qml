import QtQuick
import QtQuick.Layouts
import Bervasto.Ui

// A record editor in a bottom sheet, as tall as its content: the title (new or existing), the
// fields, and the action line with "حذف" (existing records only) at the start and "حفظ" at the
// end. Save is disabled while a save or delete runs; a failed store leaves the sheet open as it
// was; a save or delete closes it. EditorSheets.show() opens one once its record is loaded.
BottomSheet {
    id: sheet

    // The record editor: loaded, isNew, saving, loadError, save(), remove(), saved, removed.
    property QtObject editor: null
    property string newTitle
    property string editTitle
    // Takes the keyboard focus when the sheet opens (for a new record only, unless
    // `focusFirstFieldAlways`).
    property Item firstField: null
    property bool focusFirstFieldAlways: false
    default property alias fields: form.data
    property alias saveButton: saveButton
    property alias deleteButton: deleteButton
    readonly property bool ready: editor !== null && editor.loaded
    readonly property real _keyboard: Qt.inputMethod.visible ? Qt.inputMethod.keyboardRectangle.height : 0

    minFraction: 0.2
    maxFraction: 1.0
    initialFraction: hostHeight > 0 ? Math.min(1, (content.implicitHeight + 36 + 24) / hostHeight) : 0.5

    onOpened: {
        if (firstField && ready && (focusFirstFieldAlways || editor.isNew))
            firstField.forceInputFocus()
    }

    Connections {
        target: sheet.editor
        function onSaved() { sheet.close() }
        function onRemoved() { sheet.close() }
        function onSaveFailed(error) { console.warn(error) }
        function onRemoveFailed(error) { console.warn(error) }
    }

    Flickable {
        anchors.fill: parent
        contentHeight: content.implicitHeight + 24 + sheet._keyboard
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        ColumnLayout {
            id: content
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.leftMargin: 24
            anchors.rightMargin: 24
            LayoutMirroring.enabled: true
            LayoutMirroring.childrenInherit: true
            spacing: 16

            AppText {
                objectName: "sheetTitle"
                Accessible.role: Accessible.StaticText
                Accessible.name: text
                Layout.fillWidth: true
                text: sheet.editor && !sheet.editor.isNew ? sheet.editTitle : sheet.newTitle
                font: Theme.titleLarge
            }
            ColumnLayout {
                id: form
                Layout.fillWidth: true
                spacing: 12
            }
            RowLayout {
                Layout.fillWidth: true
                spacing: 8
                TextButton {
                    id: deleteButton
                    objectName: "sheetDeleteButton"
                    visible: sheet.ready && !sheet.editor.isNew
                    iconName: "delete"
                    text: "حذف"
                    onClicked: sheet.editor.remove()
                }
                Item { Layout.fillWidth: true }
                FilledButton {
                    id: saveButton
                    objectName: "sheetSaveButton"
                    text: "حفظ"
                    enabled: sheet.ready && !sheet.editor.saving
                    onClicked: sheet.editor.save()
                }
            }
        }
    }
}
