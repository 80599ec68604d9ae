pragma Singleton
import QtQuick
import Bervasto.Navigation

// The screen table: which component shows each screen type the router names. A feature registers
// its screens' files with the screen registry (ScreenRegistry) by type name; a type no feature
// registered shows as a plain page with its title and a back button. A screen receives the route's arguments as initial properties:
// `recordId` (detail and edit screens) and `presetType` ("company" for "/clients/new?type=company").
QtObject {
    id: registry

    // url: the shell's own screen file; title / titleWithRecord: the plain page's title without / with a
    // recordId; back: where the back action goes when nothing can be popped ("/" unless given);
    // popOnly: a back arrow only when there is a page to pop, and it only pops.
    readonly property var entries: ({
        "MainShell": { url: Qt.resolvedUrl("MainShell.qml") },
        "HomeScreen": { title: "الرئيسية" },
        "ClientsListScreen": { title: "الموكلون" },
        "ClientEditScreen": { title: "موكل جديد", titleWithRecord: "تعديل الموكل" },
        "ClientDetailScreen": { title: "الموكل", back: "/clients" },
        "CompaniesListScreen": { title: "الشركات" },
        "CasesListScreen": { title: "الدعاوى" },
        "CaseEditScreen": { title: "دعوى جديدة", titleWithRecord: "تعديل الدعوى" },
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
            if (component.status !== Component.Ready)
                return null
            _components[url] = component
        }
        return component
    }

    function has(screenType) {
        return entries[screenType] !== undefined
    }

    // The file that shows the type: the shell's own, else the one a feature registered; "" for none.
    function _url(screenType) {
        const entry = entries[screenType]
        if (entry === undefined)
            return ""
        if (entry.url)
            return entry.url
        const registered = ScreenRegistry.urlOf(screenType)
        return registered.toString()
    }

    // Whether the type is still shown as a plain page.
    function isPlaceholder(screenType) {
        return has(screenType) && _url(screenType) === ""
    }

    // { component, properties } for a page of that type with the router's arguments, or null for
    // a type the registry does not know or whose file does not load.
    function page(screenType, args) {
        const entry = entries[screenType]
        if (entry === undefined)
            return null
        const properties = Object.assign({}, args || {})
        const url = _url(screenType)
        if (!url) {
            properties.screenType = screenType
            properties.title = properties.recordId && entry.titleWithRecord ? entry.titleWithRecord : entry.title
            properties.backFallback = entry.back || "/"
            properties.popOnly = !!entry.popOnly
        }
        const component = _component(url || placeholderUrl)
        return component ? { component: component, properties: properties } : null
    }
}
