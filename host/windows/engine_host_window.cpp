#include "host/windows/engine_host_window.h"

#include "host/windows/plugin_registration.h"

namespace bervasto::host {

EngineHostWindow::EngineHostWindow(const EngineProject& project)
    : project_(project)
{
}

EngineHostWindow::~EngineHostWindow()
{
    DestroyViewController();
}

bool EngineHostWindow::AfterCreate()
{
    if (!Win32Window::AfterCreate())
        return false;
    const RECT frame = ClientRect();
    DestroyViewController();
    // The controller takes the engine, also when it fails; without an engine it fails at once.
    BvEngineRef started = project_.CreateEngine();
    controller_
        = started ? bv_view_controller_create(frame.right - frame.left, frame.bottom - frame.top, started) : nullptr;
    if (!controller_)
        return false;
    BvEngineRef engine = bv_view_controller_get_engine(controller_);
    BvViewRef view = bv_view_controller_get_view(controller_);
    if (!engine || !view)
        return false;
    RegisterNativePlugins(engine);
    // NOLINTNEXTLINE(performance-no-int-to-ptr): the embedding interface hands the handle over as an integer.
    AttachContent(reinterpret_cast<HWND>(bv_view_get_native_window(view)));
    bv_engine_set_next_frame_callback(
        engine, [](void* window) { static_cast<EngineHostWindow*>(window)->Reveal(); }, this);
    // The first frame may have been finished before the callback was set.
    bv_view_controller_force_redraw(controller_);
    return true;
}

LRESULT EngineHostWindow::HandleMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    if (controller_) {
        intptr_t result = 0;
        if (bv_view_controller_handle_top_level_window_proc(controller_, window, message, wparam, lparam, &result))
            return result;
    }
    if (message == WM_FONTCHANGE && controller_)
        bv_engine_reload_system_fonts(bv_view_controller_get_engine(controller_));
    return Win32Window::HandleMessage(window, message, wparam, lparam);
}

void EngineHostWindow::BeforeDestroy()
{
    DestroyViewController();
}

void EngineHostWindow::DestroyViewController()
{
    if (BvViewControllerRef controller = controller_) {
        controller_ = nullptr;
        bv_view_controller_destroy(controller);
    }
}

} // namespace bervasto::host
