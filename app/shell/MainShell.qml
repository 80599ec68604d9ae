import QtQuick
import QtQuick.Layouts
import Bervasto.Ui
import Bervasto.Shell

// The root screen at "/": four tabs. From 720 px up a navigation rail at the start edge (the
// right, right to left), a 1 px divider and the tab; below 720 the tab over a bottom bar. Only the
// selected tab's body exists: a switch, or a resize across 720, builds it afresh.
Rectangle {
    id: shell

    property int currentIndex: 0
    readonly property bool wide: width >= 720
    readonly property Item currentTab: _body ? _body.page : null
    // The body that holds the tab page, in whichever layout is made.
    property TabBody _body: null

    // A selected tab shows its icon's filled form; the menu's has none.
    readonly property var tabs: [
        { icon: "home", selectedFilled: true, label: "الرئيسية", screenType: "HomeScreen" },
        { icon: "gavel", selectedFilled: true, label: "الدعاوى", screenType: "CasesListScreen" },
        { icon: "checklist", selectedFilled: true, label: "المهام", screenType: "TasksScreen" },
        { icon: "menu", selectedFilled: false, label: "القائمة", screenType: "" }
    ]
    readonly property var destinations: tabs.map(tab => ({
        icon: tab.icon,
        selectedFilled: tab.selectedFilled,
        label: tab.label
    }))

    function select(index) {
        if (index >= 0 && index < tabs.length)
            currentIndex = index
    }

    color: Theme.surface

    component TabBody: Item {
        property Item page: null
    }

    Component {
        id: menuTab
        MenuTab {}
    }

    // Makes the selected tab's body in a container, dropping the one it held.
    function _buildTab(container) {
        if (container.page) {
            container.page.visible = false
            container.page.destroy()
            container.page = null
        }
        const tab = tabs[currentIndex]
        const spec = tab.screenType ? Screens.page(tab.screenType, {}) : { component: menuTab, properties: {} }
        if (!spec)
            return
        const made = spec.component.createObject(container, spec.properties)
        if (made)
            made.anchors.fill = container
        container.page = made
    }

    Loader {
        id: layout
        anchors.fill: parent
        sourceComponent: shell.wide ? wideLayout : narrowLayout
    }

    // The layouts reach the shell by its id: Qt 6.4's Loader cannot make a bound component.
    // qmllint disable unqualified
    Component {
        id: wideLayout
        RowLayout {
            spacing: 0
            NavigationRail {
                id: rail
                objectName: "navigationRail"
                Layout.fillHeight: true
                model: shell.destinations
                currentIndex: shell.currentIndex
                onActivated: index => {
                    shell.select(index)
                    rail.currentIndex = Qt.binding(() => shell.currentIndex)
                }
            }
            Rectangle {
                objectName: "railDivider"
                Layout.fillHeight: true
                implicitWidth: 1
                color: Theme.outlineVariant
            }
            TabBody {
                id: body
                Layout.fillWidth: true
                Layout.fillHeight: true
                Component.onCompleted: {
                    shell._body = body
                    shell._buildTab(body)
                }
                Connections {
                    target: shell
                    function onCurrentIndexChanged() { shell._buildTab(body) }
                }
            }
        }
    }

    Component {
        id: narrowLayout
        ColumnLayout {
            spacing: 0
            TabBody {
                id: body
                Layout.fillWidth: true
                Layout.fillHeight: true
                Component.onCompleted: {
                    shell._body = body
                    shell._buildTab(body)
                }
                Connections {
                    target: shell
                    function onCurrentIndexChanged() { shell._buildTab(body) }
                }
            }
            NavigationBar {
                id: bar
                objectName: "navigationBar"
                Layout.fillWidth: true
                implicitHeight: 64
                model: shell.destinations
                currentIndex: shell.currentIndex
                onActivated: index => {
                    shell.select(index)
                    bar.currentIndex = Qt.binding(() => shell.currentIndex)
                }
            }
        }
    }
    // qmllint enable unqualified
}
