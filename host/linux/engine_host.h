#pragma once

// How the Linux host runs the engine: the program's own main and the start-up benchmark's probe
// go through the same steps.

#include "bervasto/engine.h"
#include "host/linux/plugin_registration.h"

#include <cmath>
#include <functional>

namespace bervasto::host {

// Starts the engine from `project` with a 1280 by 720 view, registers the plug-ins, opens the view
// as the program's window at (10, 10), shows it at its first frame and runs the loop. `prepare`,
// when given, sees the view before the plug-ins and the first frame; false from it ends with 1.
// Gives 1 when there is no view, else the loop's exit code.
inline int runEngineHost(const BvEngineProperties& project, const std::function<bool(BvViewRef)>& prepare = {})
{
    const auto scaled = [](int logical, double scale) { return int(std::trunc(logical * scale)); };
    BvEngineRef engine = bv_engine_create(&project);
    if (!engine)
        return 1;
    const double scale = bv_get_dpi_for_monitor(0) / 96.0;
    BvViewControllerRef controller = bv_view_controller_create(scaled(1280, scale), scaled(720, scale), engine);
    if (!controller)
        return 1;
    engine = bv_view_controller_get_engine(controller);
    BvViewRef view = bv_view_controller_get_view(controller);
    if (!engine || !view || (prepare && !prepare(view))) {
        bv_view_controller_destroy(controller);
        return 1;
    }
    registerPlugins(engine);
    bv_view_open_window(view, "bervasto", scaled(10, scale), scaled(10, scale));
    bv_engine_set_next_frame_callback(
        engine, [](void* shown) { bv_view_reveal(static_cast<BvViewRef>(shown)); }, view);
    bv_view_controller_force_redraw(controller);

    const int code = bv_engine_run(engine);
    bv_view_controller_destroy(controller);
    return code;
}

} // namespace bervasto::host
