import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Bervasto.Ui
import Bervasto.Navigation
import Bervasto.Shell

// The report-a-problem page at "/report-problem": the support address, copied on request.
ScreenPage {
    id: screen

    readonly property string copiedText: "تم نسخ البريد"
    property alias copyButton: copy

    title: "أبلغ عن مشكلة"

    // Puts the address alone on the clipboard, then shows the standard note on this page (a page
    // that is gone shows none: its notes go with it).
    function copyAddress() {
        Clipboard.setText(SupportInfo.email)
        notes.show({ text: copiedText, duration: 4000, floating: false })
    }

    Flickable {
        id: flick
        anchors.fill: parent
        clip: true
        contentWidth: width
        contentHeight: column.implicitHeight + 32
        boundsBehavior: Flickable.StopAtBounds
        ScrollIndicator.vertical: ScrollIndicator {}

        ColumnLayout {
            id: column
            // One centred column of the readable width on a wide window.
            width: Math.min(flick.width - 32, Theme.readableWidth)
            x: (flick.width - width) / 2
            y: 16
            spacing: 0

            AppText {
                Layout.fillWidth: true
                text: "لأي مشكلة أو اقتراح، راسلنا على البريد التالي مع وصف المشكلة وخطوات الوصول إليها:"
                wrapMode: Text.Wrap
                elide: Text.ElideNone
                font: Theme.bodyLarge
                // 1.7 times the font size: Cairo's own line spacing is already loose.
                lineHeightMode: Text.FixedHeight
                lineHeight: Math.round(1.7 * font.pixelSize)
            }
            AppCard {
                Layout.fillWidth: true
                Layout.topMargin: 16
                padding: 0
                // Made at once: the copy button is reached through an alias.
                contentItem: RowLayout { // qmllint disable deferred-property-id
                    spacing: 16
                    Icon {
                        Layout.leftMargin: 16
                        name: "mail"
                    }
                    AppText {
                        objectName: "supportAddress"
                        Layout.fillWidth: true
                        Layout.topMargin: 8
                        Layout.bottomMargin: 8
                        Layout.minimumHeight: 40
                        verticalAlignment: Text.AlignVCenter
                        // An address reads left to right, also in a right-to-left page.
                        LayoutMirroring.enabled: false
                        horizontalAlignment: Text.AlignLeft
                        text: SupportInfo.email
                        font: Theme.bodyLarge
                    }
                    IconButton {
                        id: copy
                        objectName: "copyAddress"
                        Layout.rightMargin: 8
                        iconName: "content_copy"
                        toolTip: "نسخ"
                        ToolTip.visible: hovered
                        ToolTip.text: toolTip
                        ToolTip.delay: 500
                        onClicked: screen.copyAddress()
                    }
                }
            }
        }
    }
}
