pragma ComponentBehavior: Bound
import QtQuick
import Bervasto.Ui
import QtQuick.Templates as T

// A filled, multi-line text field with a floating label; it grows with its text. Tab moves on to
// the next control, as in a single-line field, rather than typing a tab.
FieldFrame {
    id: field

    property alias text: input.text
    property alias placeholderText: input.placeholderHint
    property alias readOnly: input.readOnly
    property alias input: input
    property int minimumLines: 3

    signal editingFinished()

    multiline: true
    focused: input.activeFocus
    populated: input.text.length > 0 || input.preeditText.length > 0
    onClicked: input.forceActiveFocus()

    function _tabAway(forward) {
        const next = input.nextItemInFocusChain(forward)
        if (next && next !== input)
            next.forceActiveFocus(forward ? Qt.TabFocusReason : Qt.BacktabFocusReason)
        return true
    }

    T.TextArea {
        id: input
        property string placeholderHint: ""
        width: parent.width
        padding: 0
        background: null
        font: Theme.bodyLarge
        wrapMode: TextEdit.Wrap
        textFormat: TextEdit.PlainText
        color: field.enabled ? Theme.onSurface : Theme.withAlpha(Theme.onSurface, Theme.disabledContentOpacity)
        selectionColor: Theme.withAlpha(Theme.primary, 0.4)
        selectedTextColor: Theme.onSurface
        placeholderText: field.floated || field.label.length === 0 ? placeholderHint : ""
        placeholderTextColor: Theme.onSurfaceVariant
        horizontalAlignment: TextEdit.AlignLeft
        // Text already laid out does not follow a later change of mirroring by itself.
        readonly property bool rtl: LayoutMirroring.enabled
        onRtlChanged: {
            horizontalAlignment = TextEdit.AlignRight
            horizontalAlignment = TextEdit.AlignLeft
        }
        enabled: field.enabled
        selectByMouse: true
        Accessible.name: field.label.length > 0 ? field.label : placeholderHint
        implicitHeight: Math.max(contentHeight, fm.height * field.minimumLines)
        onEditingFinished: field.editingFinished()
        Keys.onTabPressed: event => event.accepted = field._tabAway(true)
        Keys.onBacktabPressed: event => event.accepted = field._tabAway(false)
        FontMetrics { id: fm; font: input.font }
        Text {
            anchors.fill: parent
            visible: input.length === 0 && input.preeditText.length === 0
            text: input.placeholderText
            textFormat: Text.PlainText
            horizontalAlignment: Text.AlignLeft
            verticalAlignment: Text.AlignTop
            elide: Text.ElideRight
            font: input.font
            color: input.placeholderTextColor
        }
        cursorDelegate: Rectangle {
            width: 2
            color: field.hasError ? Theme.error : Theme.primary
            visible: input.activeFocus && input.cursorVisible
        }
    }
}
