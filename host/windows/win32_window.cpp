#include "host/windows/win32_window.h"

#include "bervasto/engine.h"

#include <dwmapi.h>

#include <cmath>

namespace bervasto::host {

namespace {

constexpr wchar_t kWindowClassName[] = L"BERVASTO_WINDOW";
constexpr int kIconResource = 101;
// Not named by every SDK the host is built with.
constexpr DWORD kImmersiveDarkModeAttribute = 20;
constexpr UINT kColorizationChanged = 0x0320;
constexpr wchar_t kThemeKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";
constexpr wchar_t kLightThemeValue[] = L"AppsUseLightTheme";

// Live Win32Window objects of any derived class; single-threaded like the windows themselves.
int liveWindows = 0;

int Scale(unsigned logical, double scale)
{
    return static_cast<int>(std::trunc(logical * scale));
}

// Lets the system scale the caption and frame with the monitor's DPI, where it can.
void EnableFrameDpiScaling(HWND window)
{
    HMODULE user32 = LoadLibraryA("User32.dll");
    if (!user32)
        return;
    using Enable = BOOL(WINAPI*)(HWND);
    if (auto enable
        = reinterpret_cast<Enable>(reinterpret_cast<void*>(GetProcAddress(user32, "EnableNonClientDpiScaling"))))
        enable(window);
    FreeLibrary(user32);
}

} // namespace

WindowClassRegistry& WindowClassRegistry::Instance()
{
    // Never freed: the class outlives every window object.
    static auto* registry = new WindowClassRegistry;
    return *registry;
}

const wchar_t* WindowClassRegistry::ClassName()
{
    if (!registered_) {
        WNDCLASSW windowClass {};
        windowClass.style = CS_HREDRAW | CS_VREDRAW;
        windowClass.cbClsExtra = 0;
        windowClass.cbWndExtra = 0;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.hIcon = LoadIconW(windowClass.hInstance, MAKEINTRESOURCEW(kIconResource));
        windowClass.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
        windowClass.hbrBackground = nullptr;
        windowClass.lpszMenuName = nullptr;
        windowClass.lpszClassName = kWindowClassName;
        windowClass.lpfnWndProc = Win32Window::WindowProcedure;
        RegisterClassW(&windowClass);
        registered_ = true;
    }
    return kWindowClassName;
}

void WindowClassRegistry::Unregister()
{
    UnregisterClassW(kWindowClassName, GetModuleHandleW(nullptr));
    registered_ = false;
}

Win32Window::Win32Window()
{
    ++liveWindows;
}

Win32Window::~Win32Window()
{
    --liveWindows;
    // A derived window's hook has already run in its own destructor; here it would not dispatch.
    DestroyNative();
}

bool Win32Window::Open(const std::wstring& title, const Point& origin, const Size& size)
{
    Close();
    const wchar_t* className = WindowClassRegistry::Instance().ClassName();

    const POINT target { static_cast<LONG>(origin.x), static_cast<LONG>(origin.y) };
    HMONITOR monitor = MonitorFromPoint(target, MONITOR_DEFAULTTONEAREST);
    const double scale = bv_get_dpi_for_monitor(reinterpret_cast<intptr_t>(monitor)) / 96.0;

    HWND window = CreateWindowExW(0, className, title.c_str(), WS_OVERLAPPEDWINDOW, Scale(origin.x, scale),
        Scale(origin.y, scale), Scale(size.width, scale), Scale(size.height, scale), nullptr, nullptr,
        GetModuleHandleW(nullptr), this);
    if (!window)
        return false;
    ApplySystemTheme(window);
    return AfterCreate();
}

void Win32Window::Close()
{
    BeforeDestroy();
    DestroyNative();
}

void Win32Window::DestroyNative()
{
    if (window_) {
        HWND window = window_;
        window_ = nullptr;
        DestroyWindow(window);
    }
    if (liveWindows == 0)
        WindowClassRegistry::Instance().Unregister();
}

void Win32Window::AttachContent(HWND content)
{
    content_ = content;
    SetParent(content, window_);
    const RECT frame = ClientRect();
    MoveWindow(content, frame.left, frame.top, frame.right - frame.left, frame.bottom - frame.top, TRUE);
    SetFocus(content);
}

RECT Win32Window::ClientRect() const
{
    RECT frame {};
    GetClientRect(window_, &frame);
    return frame;
}

void Win32Window::SetExitOnClose(bool exitOnClose)
{
    exitOnClose_ = exitOnClose;
}

bool Win32Window::Reveal()
{
    return ShowWindow(window_, SW_SHOWNORMAL) != 0;
}

void Win32Window::ApplySystemTheme(HWND window)
{
    DWORD light = 0;
    DWORD size = sizeof(light);
    if (RegGetValueW(HKEY_CURRENT_USER, kThemeKey, kLightThemeValue, RRF_RT_REG_DWORD, nullptr, &light, &size)
        != ERROR_SUCCESS)
        return;
    const BOOL dark = light == 0 ? TRUE : FALSE;
    DwmSetWindowAttribute(window, kImmersiveDarkModeAttribute, &dark, sizeof(dark));
}

LRESULT CALLBACK Win32Window::WindowProcedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) noexcept
{
    if (message == WM_NCCREATE) {
        // NOLINTNEXTLINE(performance-no-int-to-ptr): the system hands the pointer over as an integer.
        auto* create = reinterpret_cast<CREATESTRUCTW*>(lparam);
        auto* self = static_cast<Win32Window*>(create->lpCreateParams);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
        EnableFrameDpiScaling(window);
        self->window_ = window;
        return DefWindowProcW(window, message, wparam, lparam);
    }
    // NOLINTNEXTLINE(performance-no-int-to-ptr): the system hands the pointer over as an integer.
    if (auto* self = reinterpret_cast<Win32Window*>(GetWindowLongPtrW(window, GWLP_USERDATA))) {
        // Nothing may unwind into the system's dispatch.
        try {
            return self->HandleMessage(window, message, wparam, lparam);
        } catch (...) {
        }
    }
    return DefWindowProcW(window, message, wparam, lparam);
}

LRESULT Win32Window::HandleMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    switch (message) {
    case WM_DESTROY:
        window_ = nullptr;
        Close();
        if (exitOnClose_)
            PostQuitMessage(0);
        return 0;
    case WM_SIZE:
        if (content_) {
            const RECT frame = ClientRect();
            MoveWindow(content_, frame.left, frame.top, frame.right - frame.left, frame.bottom - frame.top, TRUE);
        }
        return 0;
    case WM_ACTIVATE:
        if (content_)
            SetFocus(content_);
        return 0;
    case WM_DPICHANGED: {
        // NOLINTNEXTLINE(performance-no-int-to-ptr): the system hands the pointer over as an integer.
        const auto* suggested = reinterpret_cast<const RECT*>(lparam);
        SetWindowPos(window, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
            suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
        return 0;
    }
    case kColorizationChanged: ApplySystemTheme(window); return 0;
    }
    return DefWindowProcW(window, message, wparam, lparam);
}

bool Win32Window::AfterCreate()
{
    return true;
}

void Win32Window::BeforeDestroy() { }

} // namespace bervasto::host
