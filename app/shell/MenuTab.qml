import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Bervasto.Ui
import Bervasto.Navigation
import Bervasto.Shell

// The shell's fourth tab: links to everything the other tabs do not show, in three sections.
Rectangle {
    id: menu

    property alias appBar: bar

    readonly property var sections: [
        { title: "السجلّات", items: [
            { icon: "groups", label: "الموكلون", route: "/clients" },
            { icon: "business", label: "الشركات", route: "/companies" },
            { icon: "star", label: "مميزة", route: "/starred" },
            { icon: "calendar_month", label: "التقويم", route: "/calendar" },
            { icon: "description", label: AppLocalizations.minutes, route: "/minutes" },
            { icon: "badge", label: "المحضرون", route: "/process-servers" },
            { icon: "bar_chart", label: "التقارير", route: "/reports" }
        ] },
        { title: "الأدوات", items: [
            { icon: "notifications", label: "الإشعارات", route: "/notifications" },
            { icon: "backup", label: AppLocalizations.backup, route: "/settings" },
            { icon: "settings", label: "الإعدادات", route: "/settings" }
        ] },
        { title: "حول", items: [
            { icon: "info", label: "عن البرنامج", route: "/about" },
            { icon: "report_problem", label: "أبلغ عن مشكلة", route: "/report-problem" }
        ] }
    ]

    color: Theme.surface

    AppBar {
        id: bar
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        title: "القائمة"
    }

    Flickable {
        id: list
        objectName: "menuList"
        anchors.top: bar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        clip: true
        contentWidth: width
        contentHeight: column.implicitHeight
        boundsBehavior: Flickable.StopAtBounds
        ScrollIndicator.vertical: ScrollIndicator {}

        ColumnLayout {
            id: column
            width: list.width
            spacing: 0

            Repeater {
                model: menu.sections
                delegate: ColumnLayout {
                    id: section
                    required property var modelData
                    Layout.fillWidth: true
                    // Its rows keep the readable width: the section stays centred with them.
                    Layout.alignment: Qt.AlignHCenter
                    spacing: 0

                    AppText {
                        Layout.fillWidth: true
                        Layout.leftMargin: 16
                        Layout.rightMargin: 16
                        Layout.topMargin: 16
                        Layout.bottomMargin: 8
                        text: section.modelData.title
                        font: Theme.labelLarge
                        color: Theme.primary
                    }

                    Repeater {
                        model: section.modelData.items
                        delegate: ListItem {
                            id: row
                            required property var modelData
                            readonly property string route: modelData.route
                            objectName: "menuRow"
                            Layout.fillWidth: true
                            leadingIconName: modelData.icon
                            headline: modelData.label
                            // The chevron follows the text direction: it points right, right to left.
                            trailingIconName: row.mirrored ? "chevron_right" : "chevron_left"
                            onClicked: Router.push(row.route)
                        }
                    }
                }
            }

            Item {
                Layout.fillWidth: true
                implicitHeight: 16
            }
        }
    }
}
