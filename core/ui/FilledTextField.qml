pragma ComponentBehavior: Bound
import QtQuick
import Bervasto.Ui
import QtQuick.Templates as T

// A filled, single-line text field with a floating label.
FieldFrame {
    id: field

    property alias text: input.text
    property alias placeholderText: input.hint
    property alias validator: input.validator
    property alias inputMethodHints: input.inputMethodHints
    property alias echoMode: input.echoMode
    property alias readOnly: input.readOnly
    property alias maximumLength: input.maximumLength
    property alias acceptableInput: input.acceptableInput
    property alias input: input
    // Where the text sits in the line: the start (TextInput.AlignLeft, mirrored in right-to-left
    // layouts) unless set, for example TextInput.AlignHCenter.
    property int textAlignment: TextInput.AlignLeft
    // What assistive technology reads after the field's name: the error or supporting text unless
    // set (the lock screen's prompt).
    property string accessibleDescription: hasError ? errorText : supportingText

    signal accepted()
    signal editingFinished()
    signal textEdited()

    focused: input.activeFocus
    populated: input.text.length > 0 || input.preeditText.length > 0
    activeFocusOnTab: false
    onClicked: input.forceActiveFocus()

    function forceInputFocus() { input.forceActiveFocus() }

    T.TextField {
        id: input
        property string hint: ""
        // Read by assistive technology in a password mode, where Qt Quick names nothing.
        property string accessibleLabel: field.label.length > 0 ? field.label : hint
        property string accessibleHint: field.accessibleDescription
        width: parent.width
        implicitHeight: contentHeight
        padding: 0
        background: null
        font: Theme.bodyLarge
        color: field.enabled ? Theme.onSurface : Theme.withAlpha(Theme.onSurface, Theme.disabledContentOpacity)
        selectionColor: Theme.withAlpha(Theme.primary, 0.4)
        selectedTextColor: Theme.onSurface
        placeholderText: field.floated || field.label.length === 0 ? hint : ""
        placeholderTextColor: Theme.onSurfaceVariant
        // Without an explicit start alignment an empty or Latin field would not mirror.
        horizontalAlignment: field.textAlignment
        // Text already laid out does not follow a later change of mirroring by itself.
        readonly property bool rtl: LayoutMirroring.enabled
        onRtlChanged: {
            horizontalAlignment = field.textAlignment === TextInput.AlignRight ? TextInput.AlignLeft
                                                                               : TextInput.AlignRight
            horizontalAlignment = Qt.binding(() => field.textAlignment)
        }
        verticalAlignment: TextInput.AlignVCenter
        enabled: field.enabled
        selectByMouse: true
        Accessible.role: Accessible.EditableText
        Accessible.name: field.label.length > 0 ? field.label : hint
        Accessible.description: field.accessibleDescription
        // Set again once made: the field gives itself its placeholder as description when
        // accessibility starts.
        Component.onCompleted: Accessible.description = accessibleHint
        onAccessibleHintChanged: Accessible.description = accessibleHint
        readonly property bool _readerActive: AccessibilityState.active
        on_ReaderActiveChanged: Accessible.description = accessibleHint
        Accessible.passwordEdit: echoMode === TextInput.Password || echoMode === TextInput.PasswordEchoOnEdit
        onAccepted: field.accepted()
        onEditingFinished: field.editingFinished()
        onTextEdited: field.textEdited()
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
