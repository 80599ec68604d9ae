#pragma once

// The top-level window that hosts the engine's view: starts the engine when the native window
// exists, shows the window at the engine's first frame, and offers every message to the engine
// before its own handling.

#include "host/windows/engine_project.h"
#include "host/windows/win32_window.h"

#include "bervasto/engine.h"

namespace bervasto::host {

class EngineHostWindow : public Win32Window {
public:
    explicit EngineHostWindow(const EngineProject& project);
    ~EngineHostWindow() override;

protected:
    LRESULT HandleMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam) override;
    bool AfterCreate() override;
    void BeforeDestroy() override;

private:
    void DestroyViewController();

    EngineProject project_;
    // Owns the view and, through it, the engine.
    BvViewControllerRef controller_ = nullptr;
};

} // namespace bervasto::host
