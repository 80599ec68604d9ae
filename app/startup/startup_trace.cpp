#include "app/startup/startup_trace.h"

#include <QtGlobal>

#include <chrono>
#include <cstdio>

namespace bervasto {

void traceStartup(const char* step)
{
    static const bool enabled = qEnvironmentVariableIsSet("BERVASTO_STARTUP_TRACE");
    if (!enabled)
        return;
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    std::fprintf(stderr, "bervasto-startup %lld %s\n",
        static_cast<long long>(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count()), step);
    std::fflush(stderr);
}

} // namespace bervasto
