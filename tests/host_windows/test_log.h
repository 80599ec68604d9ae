#pragma once

// The records of the test doubles: lines appended to the file that BERVASTO_TEST_LOG names
// (a GUI program has no console to write to). Nothing is written without it.

#include <windows.h>

#include <cstdarg>
#include <cstdio>
#include <string>

namespace bervasto::testing {

// The system's environment call, unlike getenv, is safe while another thread changes a variable.
inline std::string setting(const char* name)
{
    const DWORD size = GetEnvironmentVariableA(name, nullptr, 0);
    if (size == 0)
        return {};
    std::string value(size, '\0');
    const DWORD length = GetEnvironmentVariableA(name, value.data(), size);
    value.resize(length < size ? length : 0);
    return value;
}

inline std::FILE* testLogFile()
{
    static std::FILE* file = [] {
        const std::string path = setting("BERVASTO_TEST_LOG");
        return path.empty() ? nullptr : std::fopen(path.c_str(), "a");
    }();
    return file;
}

#if defined(__GNUC__)
__attribute__((format(printf, 1, 2)))
#endif
inline void
testLog(const char* format, ...)
{
    std::FILE* file = testLogFile();
    if (!file)
        return;
    va_list arguments;
    va_start(arguments, format);
    std::vfprintf(file, format, arguments);
    va_end(arguments);
    std::fputc('\n', file);
    std::fflush(file);
}

} // namespace bervasto::testing
