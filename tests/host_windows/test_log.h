#pragma once

// The records of the test doubles: lines appended to the file that BERVASTO_TEST_LOG names
// (a GUI program has no console to write to). Nothing is written without it.

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

namespace bervasto::testing {

inline std::FILE* testLogFile()
{
    static std::FILE* file = [] {
        const char* path = std::getenv("BERVASTO_TEST_LOG");
        return path && *path ? std::fopen(path, "a") : nullptr;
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
