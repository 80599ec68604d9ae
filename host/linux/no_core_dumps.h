#pragma once

#include <sys/prctl.h>
#include <sys/resource.h>

namespace bervasto::host {

// A crash must leave no core file behind: it would hold the database key, the PIN, backup
// passwords and decrypted records. Turned off for the whole process before anything is read; not
// dumpable also keeps other processes of the user from attaching to read its memory. False when
// either could not be set.
inline bool disableCoreDumps()
{
    const rlimit none { 0, 0 };
    const bool limited = setrlimit(RLIMIT_CORE, &none) == 0;
    const bool undumpable = prctl(PR_SET_DUMPABLE, 0, 0, 0, 0) == 0;
    return limited && undumpable;
}

} // namespace bervasto::host
