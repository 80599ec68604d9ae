// An engine behind the embedding interface that records what the host asks of it, so that the
// host's behaviour can be checked without the real engine. Its view is a plain child window; its
// first frame comes one posted message after a redraw is forced, and then it plays the steps of
// BERVASTO_TEST_SCRIPT (comma-separated) against the host's window, one per posted message.
// BERVASTO_TEST_ENGINE picks a failure ("no_engine", "no_view", "no_view_object"),
// BERVASTO_TEST_DPI the DPI it reports for every monitor.

#include "test_log.h"

#include "bervasto/engine.h"

#include <windows.h>

#include <objbase.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

using bervasto::testing::setting;
using bervasto::testing::testLog;

// Remembers the plug-in name it was made for, so bv_messenger_set_callback can log which plug-in
// registered a channel.
struct BvMessenger {
    std::string registrar;
};

// One per plug-in name, owned by the engine's map; the messenger is a member, so the messenger
// pointer handed out lives as long as its registrar.
struct BvPluginRegistrar {
    std::string name;
    BvMessenger messenger;
};

struct BvEngine {
    // Keyed by plug-in name; unique_ptr keeps each registrar at a fixed address, so pointers given
    // to the host stay valid until the engine is deleted.
    std::map<std::string, std::unique_ptr<BvPluginRegistrar>> registrars;
    // A single pending callback: setting it again replaces the earlier one, and the first frame
    // message takes it and clears it.
    void (*nextFrame)(void*) = nullptr;
    void* nextFrameData = nullptr;
};

struct BvView {
    // The view's child window; report logs whether the host's window became its parent.
    HWND window = nullptr;
};

struct BvViewController {
    BvEngine* engine = nullptr;
    BvView view;
};

namespace {

// Posted to the view window: kFrameMessage plays the engine's first frame, and kStepMessage runs
// one script step.
constexpr UINT kFrameMessage = WM_APP + 1;
constexpr UINT kStepMessage = WM_APP + 2;
constexpr wchar_t kViewClass[] = L"BvTestEngineView";
constexpr wchar_t kParkingClass[] = L"BvTestEngineParking";

// Global like the real engine's process-wide state; everything runs on the main thread.
BvViewController* liveController = nullptr;
// Hidden popup that parents every view until the host takes it; created on first use and kept for
// the process.
HWND parking = nullptr;
std::vector<std::string> script;
// Index into script of the next step; each step message runs at most one step.
size_t nextStep = 0;
// Message number armed by a "consume" step; 0 means none, and no watched message is 0, so 0 never
// matches.
UINT consumeNext = 0;
HHOOK showHook = nullptr;

bool isOurs(HWND window)
{
    // Class names longer than 63 characters are cut off and so can never equal either class name.
    wchar_t name[64] = {};
    GetClassNameW(window, name, 64);
    return std::wcscmp(name, kViewClass) == 0 || std::wcscmp(name, kParkingClass) == 0;
}

// The host's top-level window, as its first offered message named it.
HWND offeredWindow = nullptr;

// The host's top-level window: before the host offers a message, the thread's captioned top-level
// window that is not the engine's own (the system keeps caption-less ones of its own).
HWND hostWindow()
{
    // Once the host has offered a message from its window, that handle wins; before that, the
    // thread's windows are enumerated on every call.
    if (offeredWindow)
        return offeredWindow;
    HWND found = nullptr;
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND window, LPARAM data) -> BOOL {
            // Both WS_CAPTION bits must be set; windows that are the engine's own or lack either
            // bit are skipped.
            if (isOurs(window) || (GetWindowLongPtrW(window, GWL_STYLE) & WS_CAPTION) != WS_CAPTION)
                return TRUE;
            // NOLINTNEXTLINE(performance-no-int-to-ptr): the system hands our pointer back as an integer.
            *reinterpret_cast<HWND*>(data) = window;
            // Returning FALSE stops the enumeration at the first match; with no match found stays
            // nullptr.
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&found));
    return found;
}

int visible(HWND window)
{
    // Tolerates a null handle, which hostWindow returns before the host has a window, and logs it
    // as 0.
    return window && IsWindowVisible(window) ? 1 : 0;
}

// Writes two lowercase hex digits per byte, e.g. "ab" becomes "6162", so arguments holding commas
// or spaces cannot break the logged list; digits has room for two digits and the terminator.
std::string hex(const char* text)
{
    std::string out;
    char digits[3];
    for (const unsigned char* c = reinterpret_cast<const unsigned char*>(text); *c; ++c) {
        std::snprintf(digits, sizeof digits, "%02x", *c);
        out += digits;
    }
    return out;
}

const char* orNull(const char* text)
{
    return text ? text : "(null)";
}

void report()
{
    HWND host = hostWindow();
    RECT window {};
    RECT client {};
    RECT view {};
    GetWindowRect(host, &window);
    GetClientRect(host, &client);
    HWND content = liveController ? liveController->view.window : nullptr;
    // With no view, GetWindowRect fails and the zeroed rectangle is logged.
    GetWindowRect(content, &view);
    // Converts both corners of the view's screen rectangle into the host's client coordinates,
    // e.g. a view filling a client area that starts at screen 100,50 is logged at 0,0.
    MapWindowPoints(nullptr, host, reinterpret_cast<POINT*>(&view), 2);
    testLog("report window=%ld,%ld %ldx%ld client=%ldx%ld view=%ld,%ld %ldx%ld view_parent=%d focus=%d visible=%d",
        window.left, window.top, window.right - window.left, window.bottom - window.top, client.right, client.bottom,
        view.left, view.top, view.right - view.left, view.bottom - view.top, GetParent(content) == host ? 1 : 0,
        GetFocus() == content ? 1 : 0, visible(host));
}

std::vector<std::string> split(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    std::stringstream stream(text);
    std::string part;
    // Empty pieces are dropped: "a,,b," yields a and b, and an unset variable yields no steps.
    while (std::getline(stream, part, separator))
        if (!part.empty())
            parts.push_back(part);
    return parts;
}

// Sets the per-user AppsUseLightTheme value: "none" deletes it, "1" writes 1, and any other text
// writes 0.
void setLightTheme(const std::string& value)
{
    const wchar_t* key = L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";
    if (value == "none") {
        RegDeleteKeyValueW(HKEY_CURRENT_USER, key, L"AppsUseLightTheme");
        return;
    }
    const DWORD light = value == "1" ? 1 : 0;
    RegSetKeyValueW(HKEY_CURRENT_USER, key, L"AppsUseLightTheme", REG_DWORD, &light, sizeof(light));
}

void runStep(const std::string& step)
{
    // A step is a verb followed by colon-separated arguments; a missing argument makes at() throw
    // std::out_of_range, and an unknown verb is only logged.
    const std::vector<std::string> parts = split(step, ':');
    const std::string& verb = parts.at(0);
    HWND host = hostWindow();
    testLog("step %s", step.c_str());
    if (verb == "report") {
        report();
    } else if (verb == "consume") {
        // strtoul with base 16 accepts the digits with or without "0x", e.g. "10" and "0x10" both
        // arm 16 (WM_CLOSE).
        consumeNext = static_cast<UINT>(std::strtoul(parts.at(1).c_str(), nullptr, 16));
    } else if (verb == "send") {
        const UINT message = static_cast<UINT>(std::strtoul(parts.at(1).c_str(), nullptr, 16));
        // Sent synchronously, so the host's window procedure has run and its result is logged
        // before the next step.
        const LRESULT result = SendMessageW(host, message, 0, 0);
        testLog("sent 0x%04x result=%lld", message, static_cast<long long>(result));
    } else if (verb == "resize") {
        // Sets the outer size in pixels; position, z-order and activation are left alone.
        SetWindowPos(host, nullptr, 0, 0, std::atoi(parts.at(1).c_str()), std::atoi(parts.at(2).c_str()),
            SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    } else if (verb == "dpichange") {
        const int dpi = std::atoi(parts.at(1).c_str());
        // Arguments are dpi:left:top:width:height, e.g. dpichange:144:10:20:300:200 suggests 10,20
        // to 310,220.
        RECT suggested { std::atoi(parts.at(2).c_str()), std::atoi(parts.at(3).c_str()), 0, 0 };
        suggested.right = suggested.left + std::atoi(parts.at(4).c_str());
        suggested.bottom = suggested.top + std::atoi(parts.at(5).c_str());
        // The same DPI goes in both halves of wParam; the rectangle is a local, which stays valid
        // only because SendMessageW returns after the host has handled it.
        SendMessageW(host, WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&suggested));
    } else if (verb == "light") {
        setLightTheme(parts.at(1));
    } else if (verb == "close") {
        // Posted rather than sent, so the close reaches the host through its own message loop
        // after this step returns.
        PostMessageW(host, WM_CLOSE, 0, 0);
    } else if (verb == "quit") {
        // What the engine does when the application ends itself with a code.
        PostQuitMessage(std::atoi(parts.at(1).c_str()));
    }
}

LRESULT CALLBACK viewProcedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    // Ignored while no controller is live, e.g. after bv_view_controller_destroy.
    if (message == kFrameMessage && liveController) {
        HWND host = hostWindow();
        testLog("frame visible=%d", visible(host));
        BvEngine* engine = liveController->engine;
        if (auto callback = engine->nextFrame) {
            // Cleared before the call, so each callback fires once and may set a new one from
            // inside itself.
            engine->nextFrame = nullptr;
            callback(engine->nextFrameData);
            testLog("frame_callback_done visible=%d zoomed=%d iconic=%d", visible(host), IsZoomed(host) ? 1 : 0,
                IsIconic(host) ? 1 : 0);
        }
        // The script starts only after the first frame, so every step sees the host after its
        // frame callback has run.
        PostMessageW(window, kStepMessage, 0, 0);
        return 0;
    }
    if (message == kStepMessage) {
        if (nextStep < script.size()) {
            // Each step posts the next, so whatever a step queued (such as a posted WM_CLOSE) is
            // handled before the following step; when the script is spent, posting stops.
            runStep(script[nextStep++]);
            PostMessageW(window, kStepMessage, 0, 0);
        }
        return 0;
    }
    return DefWindowProcW(window, message, wparam, lparam);
}

// Every window of the process that is shown, with whether the engine's first frame had come.
LRESULT CALLBACK showProcedure(int code, WPARAM wparam, LPARAM lparam)
{
    // Only HC_ACTION calls are examined; every call is still passed on down the hook chain.
    if (code == HC_ACTION) {
        // NOLINTNEXTLINE(performance-no-int-to-ptr): the system hands the pointer over as an integer.
        const auto* call = reinterpret_cast<const CWPSTRUCT*>(lparam);
        // Records only the showing (wParam nonzero) of top-level windows outside the engine's
        // classes; hiding is not logged.
        if (call->message == WM_SHOWWINDOW && call->wParam && !isOurs(call->hwnd) && !GetParent(call->hwnd))
            testLog("shown");
    }
    return CallNextHookEx(showHook, code, wparam, lparam);
}

void registerClasses()
{
    // Registers the classes once per process; later controllers reuse them.
    static bool done = false;
    if (done)
        return;
    done = true;
    WNDCLASSW view {};
    view.lpfnWndProc = viewProcedure;
    view.hInstance = GetModuleHandleW(nullptr);
    view.lpszClassName = kViewClass;
    RegisterClassW(&view);
    WNDCLASSW park {};
    park.lpfnWndProc = DefWindowProcW;
    park.hInstance = GetModuleHandleW(nullptr);
    park.lpszClassName = kParkingClass;
    RegisterClassW(&park);
}

// The names of the messages worth recording.
const char* watchedName(UINT message)
{
    // Only these messages are logged when offered; for any other, the offer function returns false
    // without logging.
    switch (message) {
    case WM_SIZE: return "size";
    case WM_DESTROY: return "destroy";
    case WM_NCDESTROY: return "ncdestroy";
    case WM_FONTCHANGE: return "fontchange";
    case WM_DPICHANGED: return "dpichanged";
    case WM_CLOSE: return "close";
    case 0x0320: return "colorization";
    }
    return nullptr;
}

} // namespace

extern "C" {

// Logs the properties, installs the show hook and loads the script before the failure check, so a
// "no_engine" run still records them.
BvEngineRef bv_engine_create(const BvEngineProperties* properties)
{
    std::string arguments;
    for (int i = 0; i < properties->entrypoint_argc; ++i) {
        if (i)
            arguments += ',';
        arguments += hex(properties->entrypoint_argv[i]);
    }
    // Already a single-threaded apartment when the host prepared COM.
    const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    // S_FALSE means the thread already had a single-threaded apartment, RPC_E_CHANGED_MODE means
    // it had another model, and S_OK means COM was not yet set up (logged as "none").
    const char* apartment = com == S_FALSE ? "sta" : com == RPC_E_CHANGED_MODE ? "mta" : "none";
    // Undoes only this function's own successful initialisation, leaving any earlier one by the
    // host in place.
    if (SUCCEEDED(com))
        CoUninitialize();
    testLog("engine_create assets=%s icu=%s module=%s entrypoint=%s args=[%s] com=%s", orNull(properties->assets_path),
        orNull(properties->icu_data_path), orNull(properties->module_path), orNull(properties->entrypoint),
        arguments.c_str(), apartment);
    // Whether the host took its parent's console: a second attach is refused as done already (5),
    // or for want of a console to attach to (6).
    const BOOL attached = AttachConsole(ATTACH_PARENT_PROCESS);
    // GetLastError is read only when the attach failed; success logs error 0.
    testLog("console attach=%d error=%lu", attached ? 1 : 0, attached ? 0ul : GetLastError());
    if (!showHook)
        showHook = SetWindowsHookExW(WH_CALLWNDPROC, showProcedure, nullptr, GetCurrentThreadId());
    script = split(setting("BERVASTO_TEST_SCRIPT"), ',');
    if (setting("BERVASTO_TEST_ENGINE") == "no_engine")
        return nullptr;
    // The returned engine owns its registrars; deleting it frees them and the messengers inside.
    return new BvEngine;
}

bool bv_engine_destroy(BvEngineRef engine)
{
    testLog("engine_destroy");
    delete engine;
    // Reports only whether a non-null engine was passed; deleting a null pointer does nothing.
    return engine != nullptr;
}

BvPluginRegistrarRef bv_engine_get_plugin_registrar(BvEngineRef engine, const char* plugin_name)
{
    testLog("registrar %s", plugin_name);
    // operator[] inserts an empty slot for a new name, which is then filled; asking again with the
    // same name returns the same registrar.
    auto& registrar = engine->registrars[plugin_name];
    if (!registrar) {
        registrar = std::make_unique<BvPluginRegistrar>();
        registrar->name = plugin_name;
        registrar->messenger.registrar = plugin_name;
    }
    return registrar.get();
}

void bv_engine_set_next_frame_callback(BvEngineRef engine, void (*callback)(void*), void* user_data)
{
    testLog("set_next_frame_callback visible=%d", visible(hostWindow()));
    engine->nextFrame = callback;
    engine->nextFrameData = user_data;
}

void bv_engine_reload_system_fonts(BvEngineRef)
{
    testLog("reload_fonts");
}

int bv_engine_run(BvEngineRef)
{
    // Returns at once; the host's own loop delivers the frame and step messages.
    return 0;
}

BvViewControllerRef bv_view_controller_create(int width, int height, BvEngineRef engine)
{
    HWND host = hostWindow();
    testLog("view_controller_create %dx%d host_visible=%d", width, height, visible(host));
    const std::string failure = setting("BERVASTO_TEST_ENGINE");
    if (failure == "no_view") {
        // On this failure the engine is deleted here, so the host must not destroy it again.
        delete engine;
        std::fputs("Failed to create view controller.\n", stderr);
        return nullptr;
    }
    registerClasses();
    if (!parking)
        parking = CreateWindowExW(
            0, kParkingClass, L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    auto* controller = new BvViewController;
    controller->engine = engine;
    // The view starts as a visible child of the hidden parking window at the requested size; it
    // only shows once the host reparents it.
    controller->view.window = CreateWindowExW(0, kViewClass, L"", WS_CHILD | WS_VISIBLE, 0, 0, width, height, parking,
        nullptr, GetModuleHandleW(nullptr), nullptr);
    // Only the latest controller is live; an earlier one stays allocated but no longer receives
    // frames.
    liveController = controller;
    return controller;
}

void bv_view_controller_destroy(BvViewControllerRef controller)
{
    // While the host's window still exists, the destroy message is being handled: the loop runs.
    testLog("view_controller_destroy host_alive=%d", IsWindow(hostWindow()) ? 1 : 0);
    // Clears the global only for the live controller, so destroying an older one leaves the
    // current one working.
    if (liveController == controller)
        liveController = nullptr;
    DestroyWindow(controller->view.window);
    // The controller owns its engine, so the host must not call bv_engine_destroy on it
    // afterwards.
    delete controller->engine;
    delete controller;
}

BvEngineRef bv_view_controller_get_engine(BvViewControllerRef controller)
{
    return controller->engine;
}

BvViewRef bv_view_controller_get_view(BvViewControllerRef controller)
{
    return setting("BERVASTO_TEST_ENGINE") == "no_view_object" ? nullptr : &controller->view;
}

void bv_view_controller_force_redraw(BvViewControllerRef controller)
{
    testLog("force_redraw visible=%d", visible(hostWindow()));
    // Posted, so the frame arrives only after the host returns to its message loop.
    PostMessageW(controller->view.window, kFrameMessage, 0, 0);
}

bool bv_view_controller_handle_top_level_window_proc(
    BvViewControllerRef, void* window, unsigned message, uintptr_t, intptr_t, intptr_t* result)
{
    const char* name = watchedName(message);
    if (!name)
        return false;
    // The first watched message whose window matches the enumerated host window pins that handle
    // for later calls.
    if (!offeredWindow && window == hostWindow())
        offeredWindow = static_cast<HWND>(window);
    testLog("offer %s own_window=%d", name, window == hostWindow() ? 1 : 0);
    // Claims only the armed message, once: consumeNext is reset so later offers pass through to
    // the host.
    if (message != consumeNext)
        return false;
    consumeNext = 0;
    testLog("consumed %s", name);
    *result = 0x2a;
    return true;
}

uintptr_t bv_view_get_native_window(BvViewRef view)
{
    return reinterpret_cast<uintptr_t>(view->window);
}

void bv_view_open_window(BvViewRef, const char*, int, int) { }

void bv_view_reveal(BvViewRef) { }

BvMessengerRef bv_plugin_registrar_get_messenger(BvPluginRegistrarRef registrar)
{
    return &registrar->messenger;
}

BvViewRef bv_plugin_registrar_get_view(BvPluginRegistrarRef)
{
    // Every registrar gets the live controller's view, or null before the first controller and
    // after it is destroyed.
    return liveController ? &liveController->view : nullptr;
}

void bv_plugin_registrar_set_destruction_handler(BvPluginRegistrarRef, void (*)(void*), void*) { }

bool bv_messenger_send(BvMessengerRef, const char*, const uint8_t*, size_t)
{
    // Reports every send as undelivered.
    return false;
}

bool bv_messenger_send_with_reply(BvMessengerRef, const char*, const uint8_t*, size_t, BvBinaryReply, void*)
{
    return false;
}

void bv_messenger_send_response(BvMessengerRef, const BvMessageResponseHandle*, const uint8_t*, size_t) { }

void bv_messenger_set_callback(BvMessengerRef messenger, const char* channel, BvMessageCallback, void*)
{
    testLog("plugin registered=%s channel=%s", messenger->registrar.c_str(), channel);
}

unsigned bv_get_dpi_for_monitor(intptr_t monitor)
{
    const std::string dpi = setting("BERVASTO_TEST_DPI");
    testLog("dpi_query monitor=%d", monitor ? 1 : 0);
    // An unset variable gives 96; text atoi cannot read gives 0.
    return dpi.empty() ? 96 : static_cast<unsigned>(std::atoi(dpi.c_str()));
}

void bv_resync_output_streams(void)
{
    testLog("resync_output_streams");
}

} // extern "C"
