// Stands in for the desktop window manager's library: records the title bar's dark mode.

#include "test_log.h"

#include <windows.h>

extern "C" HRESULT WINAPI DwmSetWindowAttribute(HWND, DWORD attribute, LPCVOID value, DWORD size)
{
    if (attribute == 20 && value && size == sizeof(BOOL))
        bervasto::testing::testLog("dwm dark_mode=%d", *static_cast<const BOOL*>(value) ? 1 : 0);
    else
        bervasto::testing::testLog("dwm attribute=%lu", static_cast<unsigned long>(attribute));
    return S_OK;
}
