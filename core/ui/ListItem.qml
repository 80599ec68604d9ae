import QtQuick
import Bervasto.Ui
import QtQuick.Layouts
import QtQuick.Templates as T

// A Material 3 list item: optional leading icon, headline, supporting text and a trailing text,
// icon or item of the caller's own.
T.ItemDelegate {
    id: item

    property string headline
    property string supportingText
    property color supportingTextColor: Theme.onSurfaceVariant
    property font supportingTextFont: Theme.bodyMedium
    property int supportingTextLines: 2
    property string leadingIconName
    property color leadingIconColor: Theme.onSurfaceVariant
    property string trailingIconName
    property string trailingText
    property font trailingTextFont: Theme.labelSmall
    property bool struckThrough: false
    property bool muted: false
    property alias trailing: trailingSlot.data
    property alias leading: leadingSlot.data

    hoverEnabled: true
    // Rows take the focus by Tab and by a click, and Enter or Space opens them.
    focusPolicy: Qt.StrongFocus
    Keys.onReturnPressed: clicked()
    Keys.onEnterPressed: clicked()
    // In a list, Tab goes from row to row in the list's order.
    Keys.onTabPressed: event => event.accepted = KeyNav.tabInList(item, true)
    Keys.onBacktabPressed: event => event.accepted = KeyNav.tabInList(item, false)
    // Read as a list item: the headline, then the supporting and the trailing text (an amount).
    Accessible.role: Accessible.ListItem
    Accessible.name: headline
    Accessible.description: supportingText.length > 0 && trailingText.length > 0 ? supportingText + "، " + trailingText
                                                                              : supportingText + trailingText
    leftPadding: 16
    rightPadding: 16
    topPadding: 8
    bottomPadding: 8
    implicitWidth: 360
    // In a column on a wide window the row keeps the readable width, centred.
    Layout.maximumWidth: Theme.readableWidth
    Layout.alignment: Layout.fillWidth ? Qt.AlignHCenter | Qt.AlignVCenter : 0
    implicitHeight: Math.max(supportingText.length > 0 ? 72 + Theme.densityOffset : 56 + Theme.densityOffset,
                             implicitContentHeight + topPadding + bottomPadding)

    // Made at once: the slots are reached through aliases.
    contentItem: RowLayout { // qmllint disable deferred-property-id
        spacing: 16
        Icon {
            visible: item.leadingIconName.length > 0
            name: item.leadingIconName
            color: item.leadingIconColor
        }
        Item {
            id: leadingSlot
            visible: children.length > 0
            implicitWidth: childrenRect.width
            implicitHeight: childrenRect.height
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 0
            Text {
                objectName: "listItemHeadline"
                Layout.fillWidth: true
                text: item.headline
                textFormat: Text.PlainText
                horizontalAlignment: Text.AlignLeft
                elide: Text.ElideRight
                font.family: Theme.fontFamily
                font.pixelSize: Theme.bodyLarge.pixelSize
                font.strikeout: item.struckThrough
                color: item.muted ? Theme.onSurfaceVariant : Theme.onSurface
            }
            Text {
                objectName: "listItemSupporting"
                Layout.fillWidth: true
                visible: item.supportingText.length > 0
                text: item.supportingText
                textFormat: Text.PlainText
                horizontalAlignment: Text.AlignLeft
                elide: Text.ElideRight
                maximumLineCount: item.supportingTextLines
                wrapMode: item.supportingTextLines > 1 ? Text.Wrap : Text.NoWrap
                font: item.supportingTextFont
                color: item.supportingTextColor
            }
        }
        Text {
            objectName: "listItemTrailing"
            visible: item.trailingText.length > 0
            text: item.trailingText
            textFormat: Text.PlainText
            font: item.trailingTextFont
            color: Theme.onSurfaceVariant
        }
        Icon {
            visible: item.trailingIconName.length > 0
            name: item.trailingIconName
        }
        Item {
            id: trailingSlot
            visible: children.length > 0
            implicitWidth: childrenRect.width
            implicitHeight: childrenRect.height
        }
    }

    background: Rectangle {
        color: "transparent"
        StateLayer {
            hovered: item.hovered
            pressed: item.pressed
            focused: item.visualFocus
        }
        FocusRing {
            shown: item.visualFocus
            // Inside the row: rows touch, a ring around one would hide under the next.
            anchors.margins: 2
        }
    }
}
