// The Windows host: prepares the process, starts the engine in its top-level window from the
// "data" folder beside the executable and runs the message loop until the window is closed.

#include "host/windows/engine_host_window.h"
#include "host/windows/text.h"

#include "bervasto/engine.h"

#include <windows.h>

#include <io.h>
#include <objbase.h>

#include <cstdio>
#include <iostream>
#include <memory>

namespace {

// A process started from a debugger gets a console of its own for the engine's and the host's
// output.
void OpenDebugConsole()
{
    if (!AllocConsole())
        return;
    if (!std::freopen("CONOUT$", "w", stdout))
        _dup2(_fileno(stdout), 1);
    if (!std::freopen("CONOUT$", "w", stderr))
        _dup2(_fileno(stdout), 2);
    std::ios::sync_with_stdio();
    bv_resync_output_streams();
}

} // namespace

int APIENTRY wWinMain(HINSTANCE, HINSTANCE, wchar_t*, int)
{
    if (!AttachConsole(ATTACH_PARENT_PROCESS) && IsDebuggerPresent())
        OpenDebugConsole();
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);

    bervasto::host::EngineProject project = bervasto::host::EngineProject::FromDataFolder("data");
    project.arguments = bervasto::host::CollectArguments();

    auto window = std::make_unique<bervasto::host::EngineHostWindow>(project);
    if (!window->Open(L"bervasto", { 10, 10 }, { 1280, 720 }))
        return 1;
    window->SetExitOnClose(true);

    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }

    CoUninitialize();
    window.reset();
    return 0;
}
