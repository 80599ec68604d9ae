pragma Singleton
import QtQuick

// The screen registry: which component shows each screen type the router names. A feature
// registers its screen by giving its entry the URL of the screen's file (for example
// "qrc:/Bervasto/Cases/CaseDetailScreen.qml"); until then the type shows as a plain page with its
// title and a back button. A screen receives the route's arguments as initial properties:
// `recordId` (detail and edit screens) and `presetType` ("company" for "/clients/new?type=company").
QtObject {
    id: registry

    // url: the screen's file; title / titleWithRecord: the plain page's title without / with a
    // recordId; back: where the back action goes when nothing can be popped ("/" unless given);
    // popOnly: a back arrow only when there is a page to pop, and it only pops.
    readonly property var entries: ({
        "MainShell": { url: Qt.resolvedUrl("MainShell.qml") },
        "HomeScreen": { title: "الرئيسية" },
        "ClientsListScreen": { title: "الموكلون", url: "qrc:/Bervasto/Records/ClientsListScreen.qml" },
        "ClientEditScreen": { title: "موكل جديد", titleWithRecord: "تعديل الموكل", url: "qrc:/Bervasto/Records/ClientEditScreen.qml" },
        "ClientDetailScreen": { title: "الموكل", back: "/clients" },
        "CompaniesListScreen": { title: "الشركات" },
        "CasesListScreen": { title: "الدعاوى", url: "qrc:/Bervasto/Records/CasesListScreen.qml" },
        "CaseEditScreen": { title: "دعوى جديدة", titleWithRecord: "تعديل الدعوى", url: "qrc:/Bervasto/Records/CaseEditScreen.qml" },
        "CaseDetailScreen": { title: "دعوى", back: "/cases" },
        "SettingsScreen": { title: "الإعدادات" },
        "DevicesScreen": { title: "الأجهزة" },
        "HelpScreen": { url: Qt.resolvedUrl("HelpScreen.qml") },
        "CalendarScreen": { title: "التقويم" },
        "ReportsScreen": { title: "التقارير" },
        "GlobalSearchScreen": { title: "بحث" },
        "PoliceReportsScreen": { title: "المحاضر" },
        "ProcessServersScreen": { title: "المحضرون" },
        "StarredScreen": { title: "مميزة", popOnly: true },
        "TasksScreen": { title: "المهام" },
        "NotificationsScreen": { title: "الإشعارات" },
        "AboutScreen": { url: Qt.resolvedUrl("AboutScreen.qml") },
        "ReportProblemScreen": { url: Qt.resolvedUrl("ReportProblemScreen.qml") }
    })

    // Loaded by URL when first needed: a singleton that names its module's types directly makes
    // an import cycle.
    readonly property url placeholderUrl: Qt.resolvedUrl("PlaceholderScreen.qml")

    property var _components: ({})

    function _component(url) {
        let component = _components[url]
        if (!component) {
            component = Qt.createComponent(url)
            if (component.status !== Component.Ready) {
                console.error(component.errorString())
                return null
            }
            _components[url] = component
        }
        return component
    }

    function has(screenType) {
        return entries[screenType] !== undefined
    }

    // Whether the type is still shown as a plain page.
    function isPlaceholder(screenType) {
        const entry = entries[screenType]
        return entry !== undefined && !entry.url
    }

    // { component, properties } for a page of that type with the router's arguments, or null for
    // a type the registry does not know or whose file does not load.
    function page(screenType, args) {
        const entry = entries[screenType]
        if (entry === undefined)
            return null
        const properties = Object.assign({}, args || {})
        if (!entry.url) {
            properties.screenType = screenType
            properties.title = properties.recordId && entry.titleWithRecord ? entry.titleWithRecord : entry.title
            properties.backFallback = entry.back || "/"
            properties.popOnly = !!entry.popOnly
        }
        const component = _component(entry.url || placeholderUrl)
        return component ? { component: component, properties: properties } : null
    }
}
