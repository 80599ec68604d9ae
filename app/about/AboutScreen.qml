import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Bervasto.Ui
import Bervasto.Navigation
import Bervasto.Shell

// The about page at "/about": logo, name, the page's own fixed version and a short description.
ScreenPage {
    id: screen

    // Fixed here; the settings screen shows the executable's version.
    readonly property string versionText: "1.0.0"

    title: "عن البرنامج"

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

            AppLogo {
                Layout.alignment: Qt.AlignHCenter
                Layout.topMargin: 16
            }
            AppText {
                Layout.fillWidth: true
                Layout.topMargin: 12
                horizontalAlignment: Text.AlignHCenter
                text: "Bervasto"
                font: Theme.headlineSmall
            }
            AppText {
                objectName: "aboutVersion"
                Layout.fillWidth: true
                Layout.topMargin: 4
                horizontalAlignment: Text.AlignHCenter
                text: "الإصدار " + Formats.toArabicDigits(screen.versionText)
                font: Theme.bodyMedium
                color: Theme.onSurfaceVariant
            }
            AppCard {
                Layout.fillWidth: true
                Layout.topMargin: 24
                padding: 16
                contentItem: AppText {
                    text: "برنامج إدارة مكتب المحاماة — يعمل دون اتصال بالإنترنت، وبياناته مشفّرة على الجهاز. لإدارة الموكلين والقضايا والجلسات والمهام والمصاريف والأتعاب والمستندات والتوكيلات."
                    wrapMode: Text.Wrap
                    elide: Text.ElideNone
                    font: Theme.bodyLarge
                    // 1.7 times the font size: Cairo's own line spacing is already loose.
                    lineHeightMode: Text.FixedHeight
                    lineHeight: Math.round(1.7 * font.pixelSize)
                }
            }
            AppText {
                Layout.fillWidth: true
                Layout.topMargin: 16
                horizontalAlignment: Text.AlignHCenter
                text: "TORQUIL"
                font: Theme.labelLarge
                color: Theme.onSurfaceVariant
            }
        }
    }
}
