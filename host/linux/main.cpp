// The Linux host of the engine: starts it on the bundle's "data" folder, opens its view as the
// program's window, registers the platform plug-ins and runs the loop until the window closes.

#include "bervasto/engine.h"
#include "host/linux/plugin_registration.h"

#include <cmath>
#include <vector>

namespace {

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
    bervasto::host::registerPlugins(engine);
    bv_view_open_window(view, "bervasto", scaled(10, scale), scaled(10, scale));
    bv_engine_set_next_frame_callback(engine, reveal, view);
    bv_view_controller_force_redraw(controller);

    const int code = bv_engine_run(engine);
    bv_view_controller_destroy(controller);
    return code;
}
