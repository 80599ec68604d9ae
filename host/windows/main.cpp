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
    FILE* reopened = nullptr;
    if (freopen_s(&reopened, "CONOUT$", "w", stdout) != 0)
        _dup2(_fileno(stdout), 1);
    if (freopen_s(&reopened, "CONOUT$", "w", stderr) != 0)
        _dup2(_fileno(stdout), 2);
    std::ios::sync_with_stdio();
    bv_resync_output_streams();
}

// A crash must leave no dump behind: it would hold the database key, the PIN, backup passwords
// and decrypted records. No error box, this program left out of Windows Error Reporting (where the
// system has it), and an exception nothing handles ends the process at once, before the system's
// handler could write a dump.
void KeepCrashesFromDumping()
{
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
    if (HMODULE wer = LoadLibraryW(L"wer.dll")) {
        using Exclude = HRESULT(WINAPI*)(PCWSTR, BOOL);
        const auto exclude
            = reinterpret_cast<Exclude>(reinterpret_cast<void*>(GetProcAddress(wer, "WerAddExcludedApplication")));
        wchar_t path[MAX_PATH];
        const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
        if (exclude && length > 0 && length < MAX_PATH)
            exclude(path, FALSE);
    }
    SetUnhandledExceptionFilter([](EXCEPTION_POINTERS* exception) -> LONG {
        TerminateProcess(GetCurrentProcess(), exception ? exception->ExceptionRecord->ExceptionCode : 1);
        return EXCEPTION_EXECUTE_HANDLER;
    });
}

} // namespace

int APIENTRY wWinMain(HINSTANCE, HINSTANCE, wchar_t*, int)
{
    // First of all: nothing secret is in memory yet.
    KeepCrashesFromDumping();
    if (!AttachConsole(ATTACH_PARENT_PROCESS) && IsDebuggerPresent())
        OpenDebugConsole();
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);

    bervasto::host::EngineProject project = bervasto::host::EngineProject::FromDataFolder("data");
    project.arguments = bervasto::host::CollectArguments();

    auto window = std::make_unique<bervasto::host::EngineHostWindow>(project);
    if (!window->Open(L"bervasto", { 10, 10 }, { 1280, 720 }))
        return 1;
    window->SetExitOnClose(true);

    MSG message {};
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }

    CoUninitialize();
    window.reset();
    // 0 after the window closed; the engine ends the loop with its own code when the application
    // cannot start.
    return message.message == WM_QUIT ? static_cast<int>(message.wParam) : 0;
}
