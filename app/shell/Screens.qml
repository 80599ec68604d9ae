pragma Singleton
import QtQuick
import Bervasto.Navigation

// Makes the page of each screen type the router names from the file registered for it with the
// screen registry (ScreenRegistry): the shell's own screens and every feature's. A screen receives
// the route's arguments as initial properties: `recordId` (detail and edit screens) and
// `presetType` ("company" for "/clients/new?type=company").
QtObject {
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

    // { component, properties } for a page of that type with the router's arguments, or null for
    // a type no file is registered for or whose file does not load.
    function page(screenType, args) {
        const url = String(ScreenRegistry.urlOf(screenType))
        if (!url)
            return null
        const component = _component(url)
        return component ? { component: component, properties: Object.assign({}, args || {}) } : null
    }
}
