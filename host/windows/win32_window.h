#pragma once

// The host's top-level window: one native window scaled to its monitor's DPI, with one child
// window (the engine's view) fitted to its client area. A base class with virtual hooks.

#include <windows.h>

#include <string>

namespace bervasto::host {

class Win32Window {
public:
    struct Point {
        unsigned x;
        unsigned y;
    };
    struct Size {
        unsigned width;
        unsigned height;
    };

    Win32Window();
    // The hooks below are in their fixed slot order, after the destructor.
    virtual ~Win32Window();
    Win32Window(const Win32Window&) = delete;
    Win32Window& operator=(const Win32Window&) = delete;

    // Creates the native window hidden, at `origin` and `size` (logical pixels) scaled to the DPI of
    // the monitor nearest to `origin`. False when the window or AfterCreate fails.
    bool Open(const std::wstring& title, const Point& origin, const Size& size);

    // BeforeDestroy, then destroys the native window; the last window object unregisters the class.
    void Close();

    // Makes `content` the child that fills the client area, and gives it the keyboard focus.
    void AttachContent(HWND content);

    RECT ClientRect() const;

    // When set, destroying the native window ends the message loop.
    void SetExitOnClose(bool exitOnClose);

    // Shows the window in its normal state; true when it was visible before.
    bool Reveal();

    // Gives the title bar the system's light or dark app theme.
    static void ApplySystemTheme(HWND window);

    HWND Handle() const { return window_; }

    static LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) noexcept;

protected:
    virtual LRESULT HandleMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
    // Runs once the native window exists; false makes Open fail.
    virtual bool AfterCreate();
    // Runs before the native window is destroyed.
    virtual void BeforeDestroy();

private:
    // Destroys the native window; the last window object unregisters the class.
    void DestroyNative();

    bool exitOnClose_ = false;
    HWND window_ = nullptr;
    HWND content_ = nullptr;
};

// The window class of every Win32Window, registered on first use and unregistered when the last
// window object goes away.
class WindowClassRegistry {
public:
    static WindowClassRegistry& Instance();
    // The class name, registering the class first when it is not registered.
    const wchar_t* ClassName();
    void Unregister();

private:
    WindowClassRegistry() = default;
    bool registered_ = false;
};

} // namespace bervasto::host
