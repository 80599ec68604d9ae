#pragma once

namespace bervasto {

// With BERVASTO_STARTUP_TRACE set, writes "bervasto-startup <steady clock, ns> <step>" to standard
// error; otherwise nothing. For measuring start-up next to the benchmark's own times.
void traceStartup(const char* step);

} // namespace bervasto
