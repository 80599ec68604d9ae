// The Linux host of the engine: starts it on the bundle's "data" folder, opens its view as the
// program's window, registers the platform plug-ins and runs the loop until the window closes.

#include "bervasto/engine.h"
#include "bervasto/plugins/registration.h"

#include <cmath>
#include <vector>

namespace {

struct Plugin {
    const char* name;
    void (*registerWith)(BvPluginRegistrarRef);
};

// The order is fixed: accent colours, file selection, protected storage, local time zone, then
// (when they exist on this platform) biometric unlock, DNS-SD and printing, and URL launching.
const Plugin plugins[] = {
    { BERVASTO_ACCENT_COLOR_PLUGIN, AccentColorPluginRegisterWithRegistrar },
    { BERVASTO_FILE_SELECTOR_PLUGIN, FileSelectorPluginRegisterWithRegistrar },
    { BERVASTO_SECURE_STORAGE_PLUGIN, SecureStoragePluginRegisterWithRegistrar },
    { BERVASTO_TIME_ZONE_PLUGIN, TimeZonePluginRegisterWithRegistrar },
    { BERVASTO_WINDOWS_HELLO_PLUGIN, WindowsHelloPluginRegisterWithRegistrar },
    { BERVASTO_URL_LAUNCHER_PLUGIN, UrlLauncherPluginRegisterWithRegistrar },
};

void registerPlugins(BvEngineRef engine)
{
    for (const Plugin& plugin : plugins)
        plugin.registerWith(bv_engine_get_plugin_registrar(engine, plugin.name));
}

void reveal(void* view)
{
    bv_view_reveal(static_cast<BvViewRef>(view));
}

int scaled(int logical, double scale)
{
    return int(std::trunc(logical * scale));
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<const char*> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    BvEngineProperties project {};
    project.assets_path = "data/app_assets";
    project.icu_data_path = "data/icudtl.dat";
    project.module_path = "data/app.so";
    project.entrypoint = nullptr;
    project.entrypoint_argc = int(arguments.size());
    project.entrypoint_argv = arguments.data();

    BvEngineRef engine = bv_engine_create(&project);
    if (!engine)
        return 1;
    const double scale = bv_get_dpi_for_monitor(0) / 96.0;
    BvViewControllerRef controller = bv_view_controller_create(scaled(1280, scale), scaled(720, scale), engine);
    if (!controller)
        return 1;
    engine = bv_view_controller_get_engine(controller);
    BvViewRef view = bv_view_controller_get_view(controller);
    if (!engine || !view) {
        bv_view_controller_destroy(controller);
        return 1;
    }
    registerPlugins(engine);
    bv_view_open_window(view, "bervasto", scaled(10, scale), scaled(10, scale));
    bv_engine_set_next_frame_callback(engine, reveal, view);
    bv_view_controller_force_redraw(controller);

    const int code = bv_engine_run(engine);
    bv_view_controller_destroy(controller);
    return code;
}
