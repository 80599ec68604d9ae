#include "host/windows/text.h"

#include <windows.h>

#include <shellapi.h>

#include <cwchar>

namespace bervasto::host {

std::string WideToUtf8(const wchar_t* text)
{
    if (!text)
        return {};
    const int length = WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text, -1, nullptr, 0, nullptr, nullptr);
    // 0: invalid UTF-16 (or a failure); 1: only the terminating zero.
    if (length <= 1)
        return {};
    std::string utf8(static_cast<size_t>(length - 1), '\0');
    if (WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text, static_cast<int>(std::wcslen(text)), utf8.data(),
            length - 1, nullptr, nullptr)
        == 0)
        return {};
    return utf8;
}

std::vector<std::string> CollectArguments()
{
    int count = 0;
    wchar_t** arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!arguments)
        return {};
    std::vector<std::string> utf8;
    for (int i = 1; i < count; ++i)
        utf8.push_back(WideToUtf8(arguments[i]));
    LocalFree(arguments);
    return utf8;
}

} // namespace bervasto::host
